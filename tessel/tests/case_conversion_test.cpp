/*
 * Checks how ConvertToProper splits words and that ConvertToCapital maps the whole text. Both take
 * their case tables as an argument, so the tests pass a small ASCII one and the results do not
 * depend on ICU or the default locale.
 */
#include "case_conversion.h"

#include <gtest/gtest.h>

namespace {

// ASCII-only tables, so the word rules are tested apart from any locale.
class AsciiCaseMapping final : public tessel::CaseMapping {
public:
    std::u16string toUpper(std::u16string_view text) const override {
        return map(text, u'a', u'z', -32);
    }
    std::u16string toLower(std::u16string_view text) const override {
        return map(text, u'A', u'Z', 32);
    }

private:
    // Only units inside the range move, for example 'a' 97 - 32 = 65 'A', so the length never
    // changes.
    static std::u16string map(std::u16string_view text, char16_t from, char16_t to, int shift) {
        std::u16string out(text);
        for (auto& unit : out)
            if (unit >= from && unit <= to)
                unit = static_cast<char16_t>(unit + shift);
        return out;
    }
};

struct ProperCase {
    std::u16string input;
    std::u16string expected;
};

TEST(ConvertToProper, SplitsWordsOnlyAtBlankAndListedControls) {
    const AsciiCaseMapping ascii;
    // The row with an embedded zero gives its length, 5, because a plain literal would end at the
    // zero.
    const ProperCase cases[] = {
        {u"hELLO wORLD", u"Hello World"},
        {u"one-two", u"One-two"},
        {u"o'neil mcDONALD", u"O'neil Mcdonald"},
        {u"(note) x.y,z", u"(note) X.y,z"},
        {u"a\tb\nc\vd\fe\rf", u"A\tB\nC\vD\fE\rF"},
        {std::u16string(u"ab\0cd", 5), std::u16string(u"Ab\0Cd", 5)},
        {u"  two  blanks ", u"  Two  Blanks "},
        {u"", u""},
        {u"x", u"X"},
        {u"\u00A0nbsp\u00A0joins", u"\u00A0nbsp\u00A0joins"}, // no-break space is not a separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(tessel::ConvertToProper(c.input, ascii), c.expected);
}

TEST(ConvertToCapital, MapsEveryLetterAndKeepsTheRest) {
    const AsciiCaseMapping ascii;
    EXPECT_EQ(tessel::ConvertToCapital(u"abc Def 12-x!", ascii), u"ABC DEF 12-X!");
    // The result is dropped here because the check is on the argument, which the call must leave
    // unchanged.
    std::u16string text = u"abc Def";
    tessel::ConvertToCapital(text, ascii);
    EXPECT_EQ(text, u"abc Def");
}

} // namespace
