#include "driver_registry.h"

#include <odbcinst.h>

#include <array>
#include <cstring>

namespace quarto::odbc {
namespace {

constexpr const char* kDriversFile = "ODBCINST.INI";

} // namespace

std::set<std::string> installedDrivers() {
    std::array<char, 16384> names{};
    WORD length = 0;
    std::set<std::string> drivers;
    if (!SQLGetInstalledDrivers(names.data(), static_cast<WORD>(names.size()), &length))
        return drivers;
    for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1)
        drivers.insert(name);
    return drivers;
}

std::string installerErrorText() {
    DWORD code = 0;
    std::array<char, 512> message{};
    WORD length = 0;
    if (SQLInstallerError(1, &code, message.data(), static_cast<WORD>(message.size()), &length) ==
        SQL_SUCCESS)
        return "installer error " + std::to_string(code) + ": " + message.data();
    return "the installer gave no reason";
}

SetupRegistration registerDriverSetup(const std::string& driver, const std::string& target,
                                      const std::string& setup) {
    std::array<char, 4096> library{};
    if (SQLGetPrivateProfileString(driver.c_str(), "Driver", "", library.data(),
                                   static_cast<int>(library.size()), kDriversFile) <= 0 ||
        library[0] == '\0')
        return {SetupRegistration::Outcome::NotInstalled, {}, {}};
    const bool written =
        (target == driver ||
         SQLWritePrivateProfileString(target.c_str(), "Driver", library.data(), kDriversFile)) &&
        SQLWritePrivateProfileString(target.c_str(), "Setup", setup.c_str(), kDriversFile);
    if (!written)
        return {SetupRegistration::Outcome::NotWritten, {}, installerErrorText()};
    return {SetupRegistration::Outcome::Registered, library.data(), {}};
}

} // namespace quarto::odbc
