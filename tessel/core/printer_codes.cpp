/*
 * Surrounds text with printer control codes stored as ordinary UTF-16 units.
 */
#include "printer_codes.h"

namespace tessel {
namespace {

constexpr char16_t kEscape = 27;
constexpr char16_t kShiftOut = 14;

} // namespace

std::u16string PrintingBold(std::u16string_view strToPrint) {
    // The braces list characters, giving ESC and E; parentheses would ask for 27 copies of E.
    std::u16string result{kEscape, u'E'};
    result += strToPrint;
    result += kEscape;
    result += u'F';
    return result;
}

std::u16string PrintingLarge(std::u16string_view strToPrint) {
    std::u16string result{kShiftOut};
    result += strToPrint;
    return result;
}

} // namespace tessel
