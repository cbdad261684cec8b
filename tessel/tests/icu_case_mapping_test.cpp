/*
 * Runs ConvertToCapital and ConvertToProper through IcuCaseMapping with real ICU data, under
 * English and Turkish default locales. The default locale is shared by the whole process, so each
 * test sets the one it needs before converting.
 */
#include "case_conversion.h"
#include "icu_case_mapping.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

namespace {

struct CaseRow {
    std::u16string input;
    std::u16string capital;
    std::u16string proper;
};

TEST(IcuCaseMapping, ConvertsBeyondAscii) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("en_IN", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    const tessel::IcuCaseMapping icu;
    const CaseRow rows[] = {
        {u"abc Def", u"ABC DEF", u"Abc Def"},
        {u"\u00E9COLE d'\u00E9t\u00E9", u"\u00C9COLE D'\u00C9T\u00C9",
         u"\u00C9cole D'\u00E9t\u00E9"},
        {u"stra\u00DFe", u"STRASSE", u"Stra\u00DFe"}, // the sharp s grows when capitalised
        {u"\u043C\u043E\u0441\u043A\u0432\u0430", u"\u041C\u041E\u0421\u041A\u0412\u0410",
         u"\u041C\u043E\u0441\u043A\u0432\u0430"},
        {u"\U00010428x", u"\U00010400X", u"\U00010400x"}, // Deseret: a letter outside the BMP
        {u"12 + 3", u"12 + 3", u"12 + 3"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(tessel::ConvertToCapital(row.input, icu), row.capital);
        EXPECT_EQ(tessel::ConvertToProper(row.input, icu), row.proper);
    }
}

TEST(IcuCaseMapping, FollowsTheDefaultLocale) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("tr_TR", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    const tessel::IcuCaseMapping icu;
    EXPECT_EQ(tessel::ConvertToCapital(u"i", icu), u"\u0130");
    // The same mapping object is used after the switch, so this also shows that the locale is
    // looked up at conversion time. Turkish capitalises i to a dotted capital, English to a plain
    // I.
    uloc_setDefault("en_IN", &status);
    EXPECT_EQ(tessel::ConvertToCapital(u"i", icu), u"I");
}

} // namespace
