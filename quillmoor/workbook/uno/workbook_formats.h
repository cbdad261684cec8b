#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmoor::uno {

// How a workbook format holds its parts, which decides how a written file is
// checked for being whole.
enum class WorkbookContainer {
    Zip,      // .xlsx, .xlsm, .ods
    Compound, // .xls: a compound document with a workbook stream
    Xml,      // .fods: one XML document
};

// The container of the workbook format that the office filter `filterName`
// reads and also writes back in the same format, so store() keeps the user's
// file type; nothing for other filters. Text and CSV are not among them: a
// text file named .xls must not open (and be saved) as text.
std::optional<WorkbookContainer> workbookContainer(std::string_view filterName);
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
