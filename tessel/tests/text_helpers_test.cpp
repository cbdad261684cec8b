/*
 * Covers three groups of text helpers: printer codes put around text, line breaks replaced by
 * spaces, and report column positions. The last two work within 16-bit limits and report error 6
 * when a value passes them, which expectOverflow checks.
 */
#include "automation/automation_error.h"
#include "printer_codes.h"
#include "remove_enters.h"
#include "report_columns.h"

#include <gtest/gtest.h>

namespace {

using automation::AutomationError;

void expectOverflow(const std::function<void()>& call) {
    try {
        call();
        FAIL() << "no overflow";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), 6);
        EXPECT_EQ(error.description(), "Overflow");
    }
}

// The literals are split because a hex escape takes in every hex digit that follows, and E, F and
// B are hex digits. The size of 9 is two codes of two units each plus the five letters of Total.
TEST(PrinterCodes, WrapTheText) {
    EXPECT_EQ(tessel::PrintingBold(u"Total"), u"\x1B"
                                              u"ETotal\x1B"
                                              u"F");
    EXPECT_EQ(tessel::PrintingBold(u"Total").size(), 9u);
    EXPECT_EQ(tessel::PrintingBold(u""), u"\x1B"
                                         u"E\x1B"
                                         u"F");
    EXPECT_EQ(tessel::PrintingLarge(u""), u"\x0E");
    EXPECT_EQ(tessel::PrintingLarge(u"Big"), u"\x0E"
                                             u"Big");
}

struct EntersCase {
    std::u16string input;
    std::u16string expected;
};

// Each CR becomes two spaces and takes a directly following LF with it. In CR CR LF the first CR
// stands alone and the other two characters form one break, giving four spaces.
TEST(RemoveEnters, TurnsEachBreakIntoTwoSpaces) {
    const EntersCase cases[] = {
        {u"A\r\nB\r\n", u"A  B  "},
        {u"no breaks", u"no breaks"},
        {u"line\nfeed", u"line\nfeed"}, // a lone LF stays
        {u"A\rB", u"A  B"},             // a lone CR keeps the character after it
        {u"A\r", u"A  "},
        {u"\r\r\n", u"    "},
        {u"\n\r", u"\n  "},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessel::RemoveEnters(c.input), c.expected);
}

TEST(RemoveEnters, SixteenBitLimits) {
    EXPECT_EQ(tessel::RemoveEnters(std::u16string(32767, u'x')).size(), 32767u);
    expectOverflow([] { tessel::RemoveEnters(std::u16string(32768, u'x')); });

    std::u16string lastAllowed(32765, u'x');
    lastAllowed[32764] = u'\r'; // position 32,765
    EXPECT_EQ(tessel::RemoveEnters(lastAllowed).substr(32764), u"  ");

    // Positions count from 1. A break at 32,765 still works, while one at either of the next two
    // positions overflows, although the text length itself is allowed.
    for (std::size_t position : {32766u, 32767u}) {
        std::u16string text(32767, u'x');
        text[position - 1] = u'\r';
        expectOverflow([&] { tessel::RemoveEnters(text); });
    }
    // Lone CRs lengthen the working text and push later breaks out of range.
    std::u16string growing(16384, u'\r');
    // With n - 1 CRs already widened, the nth sits at position 2n - 1. The 16,383rd is at 32,765,
    // still allowed, but the next is at 32,767, although the input has only 16,386 units.
    growing += u"\r\n";
    expectOverflow([&] { tessel::RemoveEnters(growing); });
}

struct ColumnRow {
    std::int16_t maxCol;
    std::size_t length;
    std::int16_t center;
    std::int16_t right;
};

// Right is maxCol - length - 1, and center is (maxCol - length) / 2 - 1 with halves rounded to
// even. For 80 and 11 center is 33.5, giving 34; for 80 and 13 it is 32.5, giving 32. Text wider
// than the line gives negative positions.
TEST(ReportColumns, WorkedTable) {
    const ColumnRow rows[] = {
        {80, 10, 34, 69}, {80, 11, 34, 68},    {80, 13, 32, 66},
        {79, 10, 34, 68}, {80, 0, 39, 79},     {132, 20, 55, 111},
        {40, 40, -1, -1}, {80, 100, -11, -21}, {0, 0, -1, -1},
    };
    for (const auto& row : rows) {
        const std::u16string text(row.length, u'a');
        EXPECT_EQ(tessel::ReportCenterPos(text, row.maxCol), row.center)
            << row.maxCol << "/" << row.length;
        EXPECT_EQ(tessel::ReportRightPos(text, row.maxCol), row.right)
            << row.maxCol << "/" << row.length;
    }
}

TEST(ReportColumns, SixteenBitLimits) {
    expectOverflow([] { tessel::ReportRightPos(u"", -32768); });
    EXPECT_EQ(tessel::ReportRightPos(u"", -32767), -32768);
    expectOverflow([] { tessel::ReportRightPos(std::u16string(32768, u'a'), 0); });
    EXPECT_EQ(tessel::ReportCenterPos(u"", 32767), 16382); // 16382.5 rounds to even
    EXPECT_EQ(tessel::ReportCenterPos(std::u16string(65530, u'a'), 0), -32766);
    // Half of -65536, less 1, is -32769, one below the 16-bit minimum.
    expectOverflow([] { tessel::ReportCenterPos(std::u16string(65536, u'a'), 0); });
}

} // namespace
