#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmoor::uno {

// True for the office import filters of workbook formats it also writes back
// in the same format, so store() keeps the user's file type. Text and CSV are
// not among them: a text file named .xls must not open (and be saved) as text.
bool isWorkbookFilter(std::string_view filterName);

// The office's RGB colour for a BGR colour number (low byte red, third byte
// blue); nothing for numbers outside 0..0xFFFFFF.
constexpr std::optional<std::int32_t> rgbFromBgr(std::int32_t bgr) {
    if (bgr < 0 || bgr > 0xFFFFFF)
        return std::nullopt;
    const std::int32_t red = bgr & 0xFF;
    const std::int32_t green = (bgr >> 8) & 0xFF;
    const std::int32_t blue = (bgr >> 16) & 0xFF;
    return (red << 16) | (green << 8) | blue;
}

} // namespace quillmoor::uno
