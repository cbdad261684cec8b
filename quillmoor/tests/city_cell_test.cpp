/*
 * Checks how splitCityCell cuts a cell into region and city, one table row per case. The cut falls
 * at the first spaced >, so "A > B > C" gives "A" and "B > C". With no such separator the region
 * is empty and the city lacks its first character.
 */
#include "city_cell.h"

#include <gtest/gtest.h>

namespace {

struct SplitRow {
    std::string cell;
    std::string region;
    std::string city;
};

TEST(CityCell, SplitsAtTheFirstSeparator) {
    const SplitRow rows[] = {
        {"Texas > Austin", "Texas", "Austin"},
        {"  A  >  B  ", "A", "B"},
        {"A > B > C", "A", "B > C"},
        {"A > ", "A", ""},
        {"A>B", "", ">B"},
        {"Austin", "", "ustin"},
        {"  ", "", ""},
        {"\tA > B\t", "\tA", "B\t"}, // only blanks are trimmed
        {" > B", "", "B"},
        {"\xC3\x89vora > Beja", "\xC3\x89vora", "Beja"},
        {"\xC3\x89vora", "", "vora"}, // a whole character is skipped, never half of one
    };
    for (const auto& row : rows) {
        const auto parts = quillmoor::splitCityCell(row.cell);
        // The quotes make leading and trailing blanks visible in a failure.
        EXPECT_EQ(parts.region, row.region) << '"' << row.cell << '"';
        EXPECT_EQ(parts.city, row.city) << '"' << row.cell << '"';
    }
}

} // namespace
