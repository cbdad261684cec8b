/*
 * Takes a line width and a text length from four fuzzer bytes and works out both columns in wider
 * types. It traps if a function returns another value, or raises an error for a column that fits.
 */
#include "automation/automation_error.h"
#include "report_columns.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// Both members either give the exact column or raise the overflow error when
// the exact column does not fit 16 bits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::int16_t maxCol = 0;
    std::uint16_t length = 0;
    std::memcpy(&maxCol, data, 2);
    std::memcpy(&length, data + 2, 2);
    const std::u16string text(length, u'a');
    // 64 bits hold even the lowest value, -32768 - 65536 = -98304.
    const std::int64_t right = std::int64_t{maxCol} - (length + 1);
    // Width 80 and length 9 give 40 - 5.5 = 34.5, rounded to the even 34.
    const double center = std::nearbyint(maxCol / 2.0 - (length / 2.0 + 1));
    try {
        if (tessel::ReportRightPos(text, maxCol) != right)
            __builtin_trap();
    } catch (const automation::AutomationError&) {
        if (right >= INT16_MIN && right <= INT16_MAX)
            __builtin_trap();
    }
    try {
        if (tessel::ReportCenterPos(text, maxCol) != center)
            __builtin_trap();
    } catch (const automation::AutomationError&) {
        if (center >= INT16_MIN && center <= INT16_MAX)
            __builtin_trap();
    }
    return 0;
}
