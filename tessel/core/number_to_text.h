#pragma once

#include <cstdint>
#include <string>

namespace tessel {

// A whole number in English words with Indian grouping (Hundred, Thousand,
// Lakh, Crore), every word followed by one blank; 0 gives the empty text.
// Negative numbers read "Minus " and the words of the absolute value; above
// the ninth digit the crores are counted in words ("One Hundred Crore ").
std::u16string NumberToText(std::int32_t lngNumber);

// The same words appended to an 8-bit buffer (they are plain ASCII), for
// callers that write many results at once.
void appendNumberToText(std::int32_t lngNumber, std::string& out);

} // namespace tessel
