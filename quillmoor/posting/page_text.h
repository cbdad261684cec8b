#pragma once

#include <string_view>

namespace quillmoor {

// Removes leading and trailing blanks (code 32) only; tabs and line breaks stay.
std::string_view trimBlanks(std::string_view text);

} // namespace quillmoor
