#include "report_columns.h"

#include "checked_integer.h"

#include <cmath>
#include <limits>

namespace tessel {
namespace {

// Automation string lengths are 32-bit.
std::int32_t lengthOf(std::u16string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        raiseOverflow();
    return static_cast<std::int32_t>(text.size());
}

} // namespace

std::int16_t ReportCenterPos(std::u16string_view strString, std::int16_t intMaxCol) {
    const double column = intMaxCol / 2.0 - (lengthOf(strString) / 2.0 + 1);
    // The halves are exact, so the value is whole or a half: ties go to even.
    return toInteger16(std::nearbyint(column));
}

std::int16_t ReportRightPos(std::u16string_view strString, std::int16_t intMaxCol) {
    const std::int32_t width = checkedAdd32(lengthOf(strString), 1);
    return toInteger16(checkedSubtract32(intMaxCol, width));
}

} // namespace tessel
