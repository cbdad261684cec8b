/*
 * Reads a number from the front of loosely typed text, and turns numbers back into plain text or a
 * 16-bit integer. readLeadingNumber drops blanks first, then reads either a radix form or the
 * decimal prefix, which it adapts to std::from_chars, and puts a minus back at the end. Text it
 * cannot read gives 0, not an error.
 */
#include "leading_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quillmoor {
namespace {

// A carriage return is not in this set, so it ends the number.
bool isSkipped(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string withoutSkippedCharacters(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text)
        if (!isSkipped(c))
            kept += c;
    return kept;
}

int digitValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than either radix in use, so readRadix stops at any character that is no digit.
    return 99;
}

// Accumulates in a double, so a long run of digits loses precision instead of wrapping. "1G" in
// base 16 stops at the G and gives 1; no digits give 0.
double readRadix(std::string_view digits, int radix) {
    double value = 0;
    for (const char c : digits) {
        const int digit = digitValue(c);
        if (digit >= radix)
            break;
        value = value * radix + digit;
    }
    return value;
}

// The longest prefix of `text` that is a decimal number with optional
// exponent, in the form std::from_chars reads.
std::string_view decimalPrefix(std::string_view text) {
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    bool sawPoint = false;
    bool sawDigit = false;
    for (; end < text.size(); ++end) {
        if (isDigit(text[end])) {
            sawDigit = true;
        } else if (text[end] == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    // A sign or point alone is no number: "-." gives an empty view, which the caller reads as 0.
    if (!sawDigit)
        return {};
    // An exponent counts only when a digit follows its letter and sign.
    if (end < text.size() &&
        (text[end] == 'e' || text[end] == 'E' || text[end] == 'd' || text[end] == 'D')) {
        std::size_t exponentEnd = end + 1;
        if (exponentEnd < text.size() && (text[exponentEnd] == '+' || text[exponentEnd] == '-'))
            ++exponentEnd;
        if (exponentEnd < text.size() && isDigit(text[exponentEnd])) {
            while (exponentEnd < text.size() && isDigit(text[exponentEnd]))
                ++exponentEnd;
            end = exponentEnd;
        }
    }
    return text.substr(0, end);
}

// Out of a double's range: too large, or too close to zero?
bool isOverflow(std::string_view number) {
    const auto exponent = number.find('e');
    if (exponent != std::string_view::npos)
        return exponent + 1 >= number.size() || number[exponent + 1] != '-';
    const auto wholePart = number.substr(0, number.find('.'));
    return wholePart.find_first_of("123456789") != std::string_view::npos;
}

} // namespace

double readLeadingNumber(std::string_view text) {
    // Skipping comes before any parsing, so "1 250" reads as 1250 and "& H 1F" as 31.
    std::string kept = withoutSkippedCharacters(text);
    if (kept.size() >= 2 && kept[0] == '&') {
        const char radix = kept[1];
        if (radix == 'H' || radix == 'h')
            return readRadix(std::string_view(kept).substr(2), 16);
        if (radix == 'O' || radix == 'o')
            return readRadix(std::string_view(kept).substr(2), 8);
        return 0;
    }
    std::string number(decimalPrefix(kept));
    if (number.empty())
        return 0;
    // from_chars knows no 'd' exponent: left alone, "1d3" would stop at 1 instead of giving 1000.
    for (auto& c : number)
        if (c == 'd' || c == 'D')
            c = 'e';
    // from_chars takes no leading plus.
    const bool negative = number[0] == '-';
    const std::size_t start = (number[0] == '+' || negative) ? 1 : 0;
    double value = 0;
    const auto result =
        std::from_chars(number.data() + start, number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = isOverflow(number) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (result.ec != std::errc{})
        return 0;
    return negative ? -value : value;
}

// Negative zero equals 0, so it prints as "0" too.
std::string formatPlainNumber(double number) {
    // A price that does not fit a double reads as nothing rather than "inf".
    if (!std::isfinite(number) || number == 0)
        return "0";
    // Fixed form can be long: the largest double has 309 digits, and the smallest ones need over
    // 320 characters. Both fit, with a sign.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::optional<std::int16_t> roundToInteger16(double number) {
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(number);
    // The negated test also refuses NaN, which fails both comparisons. 32767.4 rounds to 32767 and
    // fits; 32767.5 rounds to 32768 and does not.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

} // namespace quillmoor
