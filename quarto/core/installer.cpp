/*
 * Builds the two errors an installer binding raises when its library or function is missing,
 * appending the names to the host's standard text.
 */
#include "installer.h"

namespace quarto {

using automation::AutomationError;
using automation::HostError;

AutomationError libraryNotFound(std::string_view library) {
    return automation::withDetail(HostError::FileNotFound, library);
}

AutomationError entryPointNotFound(std::string_view function, std::string_view library) {
    // The result reads as the standard text, then the function, " in " and the library.
    std::string description(automation::standardText(HostError::EntryPointNotFound));
    description.append(" ").append(function).append(" in ").append(library);
    return AutomationError(HostError::EntryPointNotFound, std::move(description));
}

} // namespace quarto
