#include "automation_error.h"

#include "text/utf_convert.h"

namespace quarto {

AutomationError::AutomationError(std::int32_t number, std::u16string description)
    : std::runtime_error(text::toUtf8(description)), number_(number),
      description_(std::move(description)) {}

} // namespace quarto
