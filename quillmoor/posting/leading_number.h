#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor {

// The leading number of a text: blanks, tabs and line feeds are skipped
// wherever they stand; then an optional sign, digits with at most one decimal
// point and an optional exponent, up to the first character that cannot
// continue the number. "&H" and "&O" read hexadecimal and octal. A text with
// no leading number gives 0.
double readLeadingNumber(std::string_view text);

// The shortest plain form: no grouping, no exponent, no trailing zeros, no
// decimal point for a whole number ("12.5", "250", "0").
std::string formatPlainNumber(double number);

// Rounds half to even; nothing when the result does not fit 16 bits.
std::optional<std::int16_t> roundToInteger16(double number);

} // namespace quillmoor
