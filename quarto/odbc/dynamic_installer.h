#pragma once

#include "installer.h"

#include <string>

namespace quarto::odbc {

inline constexpr const char* kInstallerLibrary = "libodbcinst.so.2";
inline constexpr const char* kConfigDataSource = "SQLConfigDataSource";

// Binds the installer's SQLConfigDataSource by name at the first call, so that
// loading the component needs no installer. On Linux the ANSI code page is
// UTF-8.
class DynamicInstaller final : public Installer {
public:
    explicit DynamicInstaller(std::string library = kInstallerLibrary,
                              std::string function = kConfigDataSource);
    ~DynamicInstaller() override;
    DynamicInstaller(const DynamicInstaller&) = delete;
    DynamicInstaller& operator=(const DynamicInstaller&) = delete;

    std::int32_t configDataSource(std::uint16_t request, const std::u16string& driver,
                                  const std::u16string& attributes) override;

private:
    using ConfigDataSourceFunction = int (*)(void*, unsigned short, const char*, const char*);
    ConfigDataSourceFunction bind();

    std::string library_;
    std::string function_;
    void* handle_ = nullptr;
    ConfigDataSourceFunction configDataSource_ = nullptr;
};

} // namespace quarto::odbc
