/*
 * Runs two lookup functions through tables of inputs: one turns BGR colour numbers into RGB, the
 * other decides by filter name whether a format counts as a workbook. The checks use EXPECT and
 * print the row's input, so one bad row is named and the remaining rows still run.
 */
#include "workbook_formats.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using quillmoor::uno::isWorkbookFilter;
using quillmoor::uno::rgbFromBgr;

TEST(WorkbookFormats, BgrColourNumbersBecomeRgb) {
    struct Row {
        std::int32_t bgr;
        std::optional<std::int32_t> rgb;
    };
    // 0x123456 has three different bytes, so only swapping the outer two gives 0x563412. Zero is a
    // real colour, black, and must not be confused with the empty result for numbers outside 0 to
    // 0xFFFFFF.
    const Row rows[] = {
        {255, 0xFF0000},      // the program's red
        {0xFF0000, 0x0000FF}, // the program's blue
        {0x00FF00, 0x00FF00}, // green stays in the middle
        {0x123456, 0x563412},      {0, 0},
        {0xFFFFFF, 0xFFFFFF},      {-1, std::nullopt},
        {0x1000000, std::nullopt}, // beyond 24 bits
        {INT32_MIN, std::nullopt}, {INT32_MAX, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(rgbFromBgr(row.bgr), row.rgb) << row.bgr;
}

TEST(WorkbookFormats, OnlyFormatsThatAreWrittenBackAsThemselves) {
    struct Row {
        const char* filter;
        bool allowed;
    };
    // Names must match exactly: another case, a trailing space or a template suffix is enough to
    // be refused.
    const Row rows[] = {
        {"MS Excel 97", true},
        {"Calc MS Excel 2007 XML", true},
        {"Calc MS Excel 2007 VBA XML", true},
        {"Calc Office Open XML", true},
        {"calc8", true},
        {"OpenDocument Spreadsheet Flat XML", true},
        {"Text - txt - csv (StarCalc)", false}, // a text file named .xls
        {"Text", false},
        {"MS Excel 95", false},               // read only: store() would fail
        {"Calc MS Excel 2007 Binary", false}, // .xlsb, read only
        {"MS Excel 97 Vorlage/Template", false},
        {"calc8_template", false},
        {"ms excel 97", false},
        {"MS Excel 97 ", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isWorkbookFilter(row.filter), row.allowed) << '"' << row.filter << '"';
}

} // namespace
