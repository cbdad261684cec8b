/*
 * Pins the exact wording of numbers in lakhs and crores with hand-written rows. Each row goes
 * through both NumberToText, which returns UTF-16 text, and appendNumberToText, which adds to a
 * narrow string, so the two must agree. Every word is followed by a space, including the last, and
 * zero gives an empty string.
 */
#include "number_to_text.h"

#include <gtest/gtest.h>

namespace {

struct WordsRow {
    std::int32_t number;
    std::u16string words;
};

void expectRows(std::initializer_list<WordsRow> rows) {
    for (const auto& row : rows) {
        EXPECT_EQ(tessel::NumberToText(row.number), row.words) << row.number;
        std::string ascii;
        tessel::appendNumberToText(row.number, ascii);
        // Widening char by char is a valid comparison because the expected words are pure ASCII.
        EXPECT_EQ(std::u16string(ascii.begin(), ascii.end()), row.words) << row.number;
    }
}

// Covers each group size and the irregular teens. For example, 12345 splits into 12 thousands, 3
// hundreds and 45, and 40 is expected as "Fourty" throughout.
TEST(NumberToText, WorkedTable) {
    expectRows({
        {0, u""},
        {7, u"Seven "},
        {10, u"Ten "},
        {11, u"Eleven "},
        {15, u"Fifteen "},
        {19, u"Nineteen "},
        {20, u"Twenty "},
        {21, u"Twenty One "},
        {40, u"Fourty "},
        {99, u"Ninety Nine "},
        {100, u"One Hundred "},
        {101, u"One Hundred One "},
        {110, u"One Hundred Ten "},
        {115, u"One Hundred Fifteen "},
        {999, u"Nine Hundred Ninety Nine "},
        {1000, u"One Thousand "},
        {1005, u"One Thousand Five "},
        {1010, u"One Thousand Ten "},
        {10000, u"Ten Thousand "},
        {11000, u"Eleven Thousand "},
        {12345, u"Twelve Thousand Three Hundred Fourty Five "},
        {100000, u"One Lakh "},
        {105000, u"One Lakh Five Thousand "},
        {110000, u"One Lakh Ten Thousand "},
        {1000000, u"Ten Lakh "},
        {1100000, u"Eleven Lakh "},
        {1234567, u"Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven "},
        {10000000, u"One Crore "},
        {11000000, u"One Crore Ten Lakh "},
        {110000000, u"Eleven Crore "},
        {123456789, u"Twelve Crore Thirty Four Lakh Fifty Six Thousand Seven Hundred Eighty Nine "},
        {999999999,
         u"Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine "},
    });
}

// A group that is zero must leave out its name as well: 100100 has no thousands, so "Thousand"
// does not appear. 1010101 splits into 10 lakhs, 10 thousands, 1 hundred and 1.
TEST(NumberToText, GroupWordsFollowTheirOwnGroupOnly) {
    expectRows({
        {100100, u"One Lakh One Hundred "},
        {10000100, u"One Crore One Hundred "},
        {90000001, u"Nine Crore One "},
        {20019, u"Twenty Thousand Nineteen "},
        {1010101, u"Ten Lakh Ten Thousand One Hundred One "},
    });
}

// Crore is the largest unit, so its count can pass 99 and is itself spelled with hundreds.
// 2147483647 is 214 crores with 7483647 left over, which reads as 74 lakhs, 83 thousands and 647.
TEST(NumberToText, BeyondNineDigitsCountsCroresInWords) {
    expectRows({
        {1000000000, u"One Hundred Crore "},
        {1000000001, u"One Hundred Crore One "},
        {1100000000, u"One Hundred Ten Crore "},
        {2147483647, u"Two Hundred Fourteen Crore Seventy Four Lakh Eighty Three Thousand Six "
                     u"Hundred Fourty Seven "},
    });
}

TEST(NumberToText, NegativeNumbersReadMinus) {
    expectRows({
        {-5, u"Minus Five "},
        {-123, u"Minus One Hundred Twenty Three "},
        {-1234, u"Minus One Thousand Two Hundred Thirty Four "},
        {-1000000000, u"Minus One Hundred Crore "},
        {INT32_MIN,
         u"Minus Two Hundred Fourteen Crore Seventy Four Lakh Eighty Three Thousand Six Hundred "
         u"Fourty Eight "},
    });
}

TEST(NumberToText, AppendKeepsWhatTheBufferHeld) {
    std::string out = "x:";
    tessel::appendNumberToText(21, out);
    EXPECT_EQ(out, "x:Twenty One ");
}

} // namespace
