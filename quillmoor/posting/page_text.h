#pragma once

#include <string>
#include <string_view>

namespace quillmoor {

// Removes leading and trailing blanks (code 32) only; tabs and line breaks stay.
std::string_view trimBlanks(std::string_view text);

// Full Unicode upper case of a UTF-8 text, independent of the user's locale,
// so page texts compare the same way on every machine.
std::string toUpperText(std::string_view utf8);

} // namespace quillmoor
