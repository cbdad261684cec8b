/*
 * Builds the errors the component raises: a number with a UTF-16 description, whose UTF-8 form
 * serves as the what() text.
 */
#include "automation_error.h"

#include "text/utf_convert.h"

namespace quarto {
namespace {

constexpr std::int32_t kFileNotFound = 53;
constexpr std::int32_t kEntryPointNotFound = 453;

} // namespace

// The base class is initialised first, so it converts the description before the member
// initialiser moves it away.
AutomationError::AutomationError(std::int32_t number, std::u16string description)
    : std::runtime_error(text::toUtf8(description)), number_(number),
      description_(std::move(description)) {}

AutomationError libraryNotFound(const std::u16string& library) {
    return AutomationError(kFileNotFound, u"File not found: " + library);
}

AutomationError entryPointNotFound(const std::u16string& function, const std::u16string& library) {
    return AutomationError(kEntryPointNotFound,
                           u"Can't find DLL entry point " + function + u" in " + library);
}

} // namespace quarto
