#pragma once

#include "automation/automation_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarto {

inline constexpr std::uint16_t kOdbcAddDsn = 1; // ODBC_ADD_DSN

// The ODBC installer's SQLConfigDataSource, called with no parent window.
// A binding loads its library by name at the first call (ODBCCP32.DLL on
// Windows, unixODBC's libodbcinst on Linux) and raises AutomationError when the
// library or the function cannot be found. It converts both texts to the
// system's ANSI code page; the NUL separators of the list carry over.
class Installer {
public:
    virtual ~Installer() = default;

    virtual std::int32_t configDataSource(std::uint16_t request, const std::u16string& driver,
                                          const std::u16string& attributes) = 0;
};

// What a binding raises when the library it loads, or the function it looks
// up there, cannot be found (the host's errors 53 and 453).
automation::AutomationError libraryNotFound(std::string_view library);
automation::AutomationError entryPointNotFound(std::string_view function, std::string_view library);

} // namespace quarto
