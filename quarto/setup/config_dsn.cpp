// The setup library's one export: unixODBC's SQLConfigDataSource loads it by
// the driver's Setup= entry and calls ConfigDSN to write the data source.

#include "data_source_plan.h"

#include <odbcinst.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

namespace quarto::setup {
namespace {

constexpr const char* kSystemIniFolder = "/etc";
constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

// The file the installer writes the data source to, by the config mode the
// driver manager set for this request.
std::string dataSourceFile() {
    UWORD mode = ODBC_USER_DSN;
    SQLGetConfigMode(&mode);
    if (mode == ODBC_SYSTEM_DSN) {
        const char* folder = std::getenv("ODBCSYSINI");
        return std::string(folder && *folder ? folder : kSystemIniFolder) + "/odbc.ini";
    }
    if (const char* file = std::getenv("ODBCINI"); file && *file)
        return file;
    return homeFolder() + "/.odbc.ini";
}

// Makes sure the file exists before the installer writes it (it does not
// create a missing system file) and, when a password goes in, that only its
// owner can read it before the password is written. The installer rewrites the
// file in place, so the mode stays.
void prepareFile(const std::string& path, bool holdsPassword) {
    const mode_t mode = holdsPassword ? 0600 : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        throw SetupError{ODBC_ERROR_INVALID_PATH, "cannot open " + path};
    const bool restricted = !holdsPassword || ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!restricted)
        throw SetupError{ODBC_ERROR_REQUEST_FAILED,
                         "cannot make " + path + " readable by its owner only"};
}

std::string driverLibrary(const char* driver) {
    std::array<char, 4096> path{};
    const int length = SQLGetPrivateProfileString(driver, "Driver", "", path.data(),
                                                  static_cast<int>(path.size()), "ODBCINST.INI");
    return length > 0 ? std::string(path.data()) : std::string();
}

bool dataSourceExists(const std::string& name) {
    std::array<char, 16> driver{};
    return SQLGetPrivateProfileString(name.c_str(), "Driver", "", driver.data(),
                                      static_cast<int>(driver.size()), "odbc.ini") > 0;
}

// Adding writes the data source afresh; configuring changes only the keys
// given on one that exists.
BOOL writeDataSource(const char* driver, const char* attributes, bool adding) {
    if (!driver || !*driver)
        throw SetupError{ODBC_ERROR_INVALID_NAME, "no driver name given"};
    const DataSourcePlan plan =
        PlanDataSource(ParseAttributeList(attributes), driverLibrary(driver));
    if (!SQLValidDSN(plan.name.c_str()))
        throw SetupError{ODBC_ERROR_INVALID_DSN, "not a valid data source name: " + plan.name};
    if (!adding && !dataSourceExists(plan.name))
        throw SetupError{ODBC_ERROR_INVALID_DSN, "no data source named " + plan.name};
    prepareFile(dataSourceFile(), plan.holdsPassword);
    if (adding && !SQLWriteDSNToIni(plan.name.c_str(), driver))
        throw SetupError{ODBC_ERROR_REQUEST_FAILED, "cannot write data source " + plan.name};
    for (const IniEntry& entry : plan.entries)
        if (!SQLWritePrivateProfileString(plan.name.c_str(), entry.key.c_str(), entry.value.c_str(),
                                          "odbc.ini"))
            throw SetupError{ODBC_ERROR_REQUEST_FAILED,
                             "cannot write " + entry.key + " of data source " + plan.name};
    return kTrue;
}

BOOL removeDataSource(const char* attributes) {
    for (const IniEntry& entry : ParseAttributeList(attributes))
        if (SameKeyword(entry.key, "DSN")) {
            if (!SQLRemoveDSNFromIni(entry.value.c_str()))
                throw SetupError{ODBC_ERROR_REQUEST_FAILED,
                                 "cannot remove data source " + entry.value};
            return kTrue;
        }
    throw SetupError{ODBC_ERROR_INVALID_DSN, "no data source name (DSN) given"};
}

} // namespace
} // namespace quarto::setup

// No dialog exists on this platform, so the parent window is not used.
extern "C" __attribute__((visibility("default"))) BOOL INSTAPI ConfigDSN(HWND /*parent*/,
                                                                         WORD request,
                                                                         LPCSTR driver,
                                                                         LPCSTR attributes) {
    using namespace quarto::setup;
    try {
        switch (request) {
        case ODBC_ADD_DSN:
            return writeDataSource(driver, attributes, true);
        case ODBC_CONFIG_DSN:
            return writeDataSource(driver, attributes, false);
        case ODBC_REMOVE_DSN:
            return removeDataSource(attributes);
        default:
            throw SetupError{ODBC_ERROR_INVALID_REQUEST_TYPE, "unknown request"};
        }
    } catch (const SetupError& error) {
        SQLPostInstallerError(static_cast<DWORD>(error.installerCode), error.message.c_str());
    } catch (...) {
        SQLPostInstallerError(ODBC_ERROR_GENERAL_ERR, "the data source could not be written");
    }
    return kFalse;
}
