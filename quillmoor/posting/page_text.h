#pragma once

#include <string>
#include <string_view>

namespace quillmoor {

// Removes leading and trailing blanks (code 32) only; tabs and line breaks stay.
std::string_view trimBlanks(std::string_view text);

// Removes leading and trailing blanks as a cell or a field holds them:
// spaces, tabs and line breaks.
std::string_view trimWhitespace(std::string_view text);

// The ASCII letters A to Z in lower case; every other byte as it is.
std::string lowerAscii(std::string_view text);

// `text` cut to at most `limit` bytes, never inside a UTF-8 character, with
// "..." after it when it was cut.
std::string cutAtCharacter(std::string_view text, std::size_t limit);

// The text between double quotes, as messages quote what they name.
std::string inQuotes(std::string_view text);

// A value as a rehearsal's report quotes it: on one line, cut after 40 bytes.
std::string reportedValue(std::string_view text);

// Equal but for the case of the ASCII letters A to Z.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// Markup's character references replaced by the characters they stand for:
// "&amp;" by "&", "&#233;" and "&#xE9;" by "é", the common named ones; a
// reference it does not know stays as it is.
std::string decodeCharacterReferences(std::string_view markup);

} // namespace quillmoor
