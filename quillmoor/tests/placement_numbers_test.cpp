/*
 * Checks how the four typed placement fields become numbers. The result is one of three: the
 * numbers, no placement when the start row reads as zero, or an error naming the field that does
 * not fit into 16 bits.
 */
#include "placement_numbers.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;

struct StartRowRow {
    std::string typed;
    std::optional<std::int16_t> row; // nothing: Start Placement does nothing
};

TEST(PlacementNumbers, StartRowRules) {
    // Zero is tested before rounding: "0.4" is not zero, so it goes ahead as row 0, while "0.0"
    // stops. Halves go to the even number, so "2.5" is 2 and "3.5" is 4.
    const StartRowRow rows[] = {
        {"", std::nullopt},
        {"0", std::nullopt},
        {"0.0", std::nullopt},
        {"abc", std::nullopt},
        {"0.4", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"7abc", 7},
        {"1 2", 12},
        {"-3", -3},
        {"&H10", 16},
    };
    for (const auto& row : rows) {
        // The other fields are valid, so the start row alone decides the outcome.
        const auto reading = readPlacementNumbers({row.typed, "1", "1", "2"});
        if (!row.row) {
            EXPECT_TRUE(std::holds_alternative<NoPlacement>(reading)) << row.typed;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<PlacementNumbers>(reading)) << row.typed;
        EXPECT_EQ(std::get<PlacementNumbers>(reading).startRow, *row.row) << row.typed;
    }
}

TEST(PlacementNumbers, OtherFieldsPassZeroOnUnchanged) {
    // Only the start row treats zero as a reason to stop; here an empty sheet and an "x" column
    // both read as 0.
    const auto reading = readPlacementNumbers({"1", "", "x", "2.5"});
    const auto numbers = std::get<PlacementNumbers>(reading);
    EXPECT_EQ(numbers.sheet, 0);
    EXPECT_EQ(numbers.cityColumn, 0);
    EXPECT_EQ(numbers.mailColumn, 2);
}

TEST(PlacementNumbers, NumbersBeyondSixteenBitsAreRefusedByName) {
    const auto reading = readPlacementNumbers({"1", "1", "40000", "2"});
    ASSERT_TRUE(std::holds_alternative<PlacementError>(reading));
    // The message quotes the text as typed, after the label of its field.
    EXPECT_EQ(std::get<PlacementError>(reading).message,
              "Cities are in column number: \"40000\" is not a whole number from -32768 to 32767.");
    EXPECT_TRUE(
        std::holds_alternative<PlacementError>(readPlacementNumbers({"99999", "1", "1", "1"})));
}

} // namespace
