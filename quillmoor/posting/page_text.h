#pragma once

#include <string>
#include <string_view>

namespace quillmoor {

// Removes leading and trailing blanks (code 32) only; tabs and line breaks stay.
std::string_view trimBlanks(std::string_view text);

// Markup's character references replaced by the characters they stand for:
// "&amp;" by "&", "&#233;" and "&#xE9;" by "é", the common named ones; a
// reference it does not know stays as it is.
std::string decodeCharacterReferences(std::string_view markup);

} // namespace quillmoor
