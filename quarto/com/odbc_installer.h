#pragma once

#include "installer.h"

#include <windows.h>

#include <string>

namespace quarto::com {

inline constexpr wchar_t kInstallerLibrary[] = L"ODBCCP32.DLL";
inline constexpr char kConfigDataSource[] = "SQLConfigDataSource";

// The ODBC installer's ANSI SQLConfigDataSource, bound by name at the first
// call so that loading the component loads no installer. Both texts go over
// in the system's ANSI code page, the list's NUL separators included.
class OdbcInstaller final : public Installer {
public:
    explicit OdbcInstaller(std::wstring library = kInstallerLibrary,
                           std::string function = kConfigDataSource);
    ~OdbcInstaller() override;
    OdbcInstaller(const OdbcInstaller&) = delete;
    OdbcInstaller& operator=(const OdbcInstaller&) = delete;

    std::int32_t configDataSource(std::uint16_t request, const std::u16string& driver,
                                  const std::u16string& attributes) override;

private:
    using ConfigDataSourceFunction = BOOL(WINAPI*)(HWND, WORD, LPCSTR, LPCSTR);
    ConfigDataSourceFunction bind();

    std::wstring library_;
    std::string function_;
    HMODULE module_ = nullptr;
    ConfigDataSourceFunction configDataSource_ = nullptr;
};

} // namespace quarto::com
