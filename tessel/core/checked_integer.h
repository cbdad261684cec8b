#pragma once

#include "automation/automation_error.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

namespace tessel {

// The host's overflow error, raised by every checked conversion and sum.
[[noreturn]] inline void raiseOverflow() {
    throw automation::AutomationError(automation::HostError::Overflow);
}

// Integer results of the automation interface are 16-bit; a value out of range
// is the host's overflow error rather than a silent wrap.
template <std::integral T> std::int16_t toInteger16(T value) {
    if (!std::in_range<std::int16_t>(value))
        raiseOverflow();
    return static_cast<std::int16_t>(value);
}

// For values already rounded to a whole number.
inline std::int16_t toInteger16(double wholeValue) {
    if (!(wholeValue >= std::numeric_limits<std::int16_t>::min() &&
          wholeValue <= std::numeric_limits<std::int16_t>::max()))
        raiseOverflow();
    return static_cast<std::int16_t>(wholeValue);
}

inline std::int32_t checkedSubtract32(std::int32_t a, std::int32_t b) {
    std::int32_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        raiseOverflow();
    return result;
}

inline std::int32_t checkedAdd32(std::int32_t a, std::int32_t b) {
    std::int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        raiseOverflow();
    return result;
}

} // namespace tessel
