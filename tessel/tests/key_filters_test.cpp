/*
 * Checks that both key filters return an accepted key unchanged and 0 for a rejected one, negative
 * and extreme values included.
 */
#include "key_filters.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    std::int16_t key;
    std::int16_t numeric;
    std::int16_t phone;
};

TEST(KeyFilters, AllowOnlyTheirOwnKeys) {
    // '/' and ':' sit directly before '0' and after '9', so they catch a digit range that is one
    // too wide.
    const KeyCase cases[] = {
        {'0', '0', '0'}, {'7', '7', '7'}, {'9', '9', '9'}, {8, 8, 8},   {'.', '.', '.'},
        {'(', 0, '('},   {')', 0, ')'},   {'-', 0, '-'},   {'+', 0, 0}, {13, 0, 0},
        {' ', 0, 0},     {0, 0, 0},       {-1, 0, 0},      {'/', 0, 0}, {':', 0, 0},
        {'a', 0, 0},     {-32768, 0, 0},  {32767, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessel::AllowOnlyNumric(c.key), c.numeric) << "key " << c.key;
        EXPECT_EQ(tessel::AllowPhoneNos(c.key), c.phone) << "key " << c.key;
    }
}

} // namespace
