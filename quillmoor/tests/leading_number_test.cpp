/*
 * Pins down how typed text becomes a number, how a number is written back as plain text, and how
 * it is rounded to 16 bits. Reading stops at the first character that does not fit and gives 0
 * when nothing fits, so no input here is an error.
 */
#include "leading_number.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct NumberRow {
    std::string text;
    double number;
};

TEST(LeadingNumber, ReadsTheLeadingPartOnly) {
    // Blanks, tabs and newlines are skipped even between digits, so "15 00" is 1500, but a
    // carriage return stops the reading. An exponent without digits is dropped: "12e+" is 12.
    // After &O the 8 in "&o78" is no octal digit, which leaves 7.
    const NumberRow rows[] = {
        {"12.50", 12.5}, {"250", 250},    {"", 0},      {"$20", 0},       {"1,500", 1},
        {"15 00", 1500}, {" \t\n42", 42}, {"4\t2", 42}, {"-7.5kg", -7.5}, {"+3", 3},
        {" - 5", -5},    {"1.2.3", 1.2},  {".5", 0.5},  {"5.", 5},        {"1e3", 1000},
        {"1E-2", 0.01},  {"2d2", 200},    {"12e", 12},  {"12e+", 12},     {"&HFF", 255},
        {"&h1f", 31},    {"&O17", 15},    {"&o78", 7},  {"&X1", 0},       {"&H", 0},
        {"abc", 0},      {"-", 0},        {".", 0},     {"\r5", 0},       {"1e400", INFINITY},
        {"1e-400", 0},   {"0x10", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(quillmoor::readLeadingNumber(row.text), row.number) << '"' << row.text << '"';
}

struct PriceRow {
    std::string typed;
    std::string sent;
};

TEST(LeadingNumber, PriceIsWrittenInItsShortestPlainForm) {
    // "1e400" reads as infinity, which has no plain form and is written as 0.
    const PriceRow rows[] = {
        {"12.50", "12.5"},
        {"250", "250"},
        {"", "0"},
        {"$20", "0"},
        {"1,500", "1"},
        {"15 00", "1500"},
        {"1000000", "1000000"},
        {"0.10", "0.1"},
        {"-0", "0"},
        {"-3.25", "-3.25"},
        {"1e20", "100000000000000000000"},
        {"0.0000001", "0.0000001"},
        {"1e400", "0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(quillmoor::formatPlainNumber(quillmoor::readLeadingNumber(row.typed)), row.sent)
            << '"' << row.typed << '"';
}

TEST(LeadingNumber, RoundsHalfToEvenInto16Bits) {
    EXPECT_EQ(quillmoor::roundToInteger16(2.5), 2);
    EXPECT_EQ(quillmoor::roundToInteger16(3.5), 4);
    EXPECT_EQ(quillmoor::roundToInteger16(-2.5), -2);
    EXPECT_EQ(quillmoor::roundToInteger16(32767.4), 32767);
    // The range is checked after rounding: 32767.5 goes to the even 32768, which does not fit,
    // while -32768.5 goes to the even -32768, which does.
    EXPECT_EQ(quillmoor::roundToInteger16(32767.5), std::nullopt);
    EXPECT_EQ(quillmoor::roundToInteger16(-32768.5), -32768);
    EXPECT_EQ(quillmoor::roundToInteger16(INFINITY), std::nullopt);
}

} // namespace
