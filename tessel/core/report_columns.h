#pragma once

#include <cstdint>
#include <string_view>

namespace tessel {

// Start columns for fixed-width text reports. Neither clamps to the line: a
// text wider than the line gives a negative column. Out-of-range results raise
// the overflow error.
std::int16_t ReportCenterPos(std::u16string_view strString, std::int16_t intMaxCol);
std::int16_t ReportRightPos(std::u16string_view strString, std::int16_t intMaxCol);

} // namespace tessel
