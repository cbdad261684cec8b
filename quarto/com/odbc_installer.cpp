/*
 * Calls the ODBC installer through a function pointer found at run time. configDataSource binds
 * first and converts the texts afterwards, so a missing library or entry point is reported before
 * any conversion. The module and the pointer are kept for later calls, and the destructor frees
 * the module.
 */
#include "odbc_installer.h"

#include "automation/automation_error.h"
#include "automation_string.h"

namespace quarto::com {
namespace {

// Converts every code unit, NULs included: the lengths are explicit.
std::string toAnsi(const std::u16string& text) {
    // WideCharToMultiByte fails for a length of 0, so empty text would otherwise be reported as an
    // error.
    if (text.empty())
        return {};
    const std::wstring wide = comkit::toWide(text);
    const int length = static_cast<int>(wide.size());
    // This call only measures. With an explicit length no terminator is added: "DSN=A" and its
    // NUL, six units, give six bytes in a single-byte code page.
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        throw automation::AutomationError(automation::HostError::InvalidProcedureCall);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, ansi.data(), size, nullptr, nullptr);
    return ansi;
}

} // namespace

OdbcInstaller::OdbcInstaller(std::wstring library, std::string function)
    : library_(std::move(library)), function_(std::move(function)) {}

OdbcInstaller::~OdbcInstaller() {
    if (module_)
        FreeLibrary(module_);
}

OdbcInstaller::ConfigDataSourceFunction OdbcInstaller::bind() {
    if (configDataSource_)
        return configDataSource_;
    // A failed load is not remembered, so the next call tries again. A module whose symbol is
    // missing stays loaded, and then only the lookup is repeated.
    if (!module_)
        module_ = LoadLibraryW(library_.c_str());
    if (!module_)
        throw libraryNotFound(comkit::utf8Of(library_));
    const FARPROC symbol = GetProcAddress(module_, function_.c_str());
    if (!symbol)
        throw entryPointNotFound(function_, comkit::utf8Of(library_));
    configDataSource_ = reinterpret_cast<ConfigDataSourceFunction>(reinterpret_cast<void*>(symbol));
    return configDataSource_;
}

std::int32_t OdbcInstaller::configDataSource(std::uint16_t request, const std::u16string& driver,
                                             const std::u16string& attributes) {
    const ConfigDataSourceFunction function = bind();
    // c_str() ends the text with one more NUL, so an attribute list whose last entry already ends
    // in a NUL arrives closed by two.
    const std::string ansiDriver = toAnsi(driver);
    const std::string ansiAttributes = toAnsi(attributes);
    // No parent window: the installer shows no dialog.
    return function(nullptr, request, ansiDriver.c_str(), ansiAttributes.c_str());
}

} // namespace quarto::com
