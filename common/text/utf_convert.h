#pragma once

#include <string>
#include <string_view>

namespace text {

// Automation strings are UTF-16 code units; the outside world speaks UTF-8.
// Malformed input never fails: each bad sequence or lone surrogate becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// Bytes meant as UTF-8 (a driver's message, say) as valid UTF-8, each bad
// sequence replaced as toUtf16 replaces it.
std::string toValidUtf8(std::string_view bytes);
// Appends the UTF-8 bytes of one code point (at most U+10FFFF, not a surrogate).
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace text
