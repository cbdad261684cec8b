/*
 * Pins down two inputs of the installer call: the driver name looked up by number, and the
 * NUL-separated attribute list built from a data source's five values. The tests are driven by
 * tables and share no state, so each row stands alone and is named in its failure. The last test
 * covers the refusal that keeps a value from adding pairs of its own to the list.
 */
#include "attribute_list.h"
#include "automation/automation_error.h"
#include "driver_table.h"

#include <gtest/gtest.h>

#include <string>

namespace quarto {
namespace {

using automation::AutomationError;
using namespace std::string_literals;

TEST(DriverTable, HoldsTheSeventeenNamesExactly) {
    const std::u16string_view expected[] = {
        u"Microsoft Access Driver (*.Mdb)",
        u"SQL Server",
        u"Microsoft ODBC For Oracle",
        u"Microsoft FoxPro Driver (*.dbf)",
        u"Microsoft Visual FoxPro Driver (*.dbf)",
        u"Microsoft Excel Driver (*.xls)",
        u"Microsoft dBase Driver (*.dbf)",
        u"Microsoft Text Driver (*.txt;*.csv)",
        u"Microsoft Paradox Driver (*.db)",
        u"Microsoft Access- Treiber (*.Mdb)",
        u"Microsoft Excel- Treiber (*.xls)",
        u"Microsoft dBase- Treiber (*.dbf)",
        u"Microsoft Text- Treiber (*.txt;*.csv)",
        u"Microsoft Paradox- Treiber (*.db)",
        u"Microsoft Visual FoxPro- Treiber (*.dbf)",
        u"Microsoft dBase VFP Driver (*.dbf)",
        u"Microsoft FoxPro VFP Driver (*.dbf)",
    };
    // Numbers count from zero, so 0 gives the first Access name and 16 the last entry; reordering
    // the table would change which driver a caller's number selects.
    for (std::int32_t number = 0; number < 17; ++number)
        EXPECT_EQ(DriverName(number), expected[number]) << number;
}

TEST(DriverTable, NumbersOutsideTheTableSelectNoName) {
    // 17 is the first number past the table; the others probe negatives and the 16-bit and 32-bit
    // extremes. The answer is an empty name, not an exception.
    for (const std::int32_t number : {17, 18, -1, -17, INT16_MIN, INT16_MAX, INT32_MIN})
        EXPECT_TRUE(DriverName(number).empty()) << number;
}

TEST(AttributeList, BuildsTheFivePairsEachEndedByANulAndTheListByOneMore) {
    const struct {
        const char* what;
        DataSourceAttributes attributes;
        // The expected lists need the s suffix, which keeps the literal's full length; built from
        // a plain pointer, the string would end at its first NUL.
        std::u16string list;
    } rows[] = {
        {"folder with its closing separator",
         {u"Books", u"books.mdb", u"C:\\Data\\", u"ann", u"pw"},
         u"DESCRIPTION=Books\0DSN=Books\0UID= ann\0PWD= pw\0DBQ=C:\\Data\\books.mdb\0\0"s},
        {"folder without one: the names run together",
         {u"Books", u"books.mdb", u"C:\\Data", u"ann", u"pw"},
         u"DESCRIPTION=Books\0DSN=Books\0UID= ann\0PWD= pw\0DBQ=C:\\Databooks.mdb\0\0"s},
        {"user and password omitted: the pairs stay, blank included",
         {u"Books", u"books.mdb", u"/srv/", u"", u""},
         u"DESCRIPTION=Books\0DSN=Books\0UID= \0PWD= \0DBQ=/srv/books.mdb\0\0"s},
        {"everything empty",
         {u"", u"", u"", u"", u""},
         u"DESCRIPTION=\0DSN=\0UID= \0PWD= \0DBQ=\0\0"s},
        {"values go in unchanged, blanks, separators and all",
         {u" My Books; x=1 ", u"a b.mdb", u" /d/ ", u" ann ", u"p;w=d}"},
         u"DESCRIPTION= My Books; x=1 \0DSN= My Books; x=1 \0UID=  ann \0PWD= p;w=d}\0"
         u"DBQ= /d/ a b.mdb\0\0"s},
        {"text beyond Latin-1",
         {u"Bücher €", u"😀.db", u"/tmp/", u"Jürgen", u"пароль"},
         u"DESCRIPTION=Bücher €\0DSN=Bücher €\0UID= Jürgen\0PWD= пароль\0DBQ=/tmp/😀.db\0\0"s},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BuildAttributeList(row.attributes), row.list) << row.what;
}

TEST(AttributeList, ANulInAValueIsRefusedNamingTheParameter) {
    // Left in place, this value would end its own pair and slip a second one, DSN=other, into the
    // list.
    const std::u16string nul = u"x\0DSN=other"s;
    // This string is one character long, so it differs from the empty password that the list
    // accepts.
    const std::u16string onlyNul = u"\0"s;
    const struct {
        DataSourceAttributes attributes;
        std::string parameter;
    } rows[] = {
        {{nul, u"f", u"p", u"u", u"w"}, "strDSN"},
        {{u"d", nul, u"p", u"u", u"w"}, "strDatabaseFileName"},
        {{u"d", u"f", nul, u"u", u"w"}, "strAppPath"},
        {{u"d", u"f", u"p", nul, u"w"}, "strUName"},
        {{u"d", u"f", u"p", u"u", nul}, "strPWD"},
        {{u"d", u"f", u"p", u"u", onlyNul}, "strPWD"},
        // The first offending parameter is the one named.
        {{nul, u"f", u"p", u"u", nul}, "strDSN"},
    };
    for (const auto& row : rows) {
        try {
            BuildAttributeList(row.attributes);
            // This failure is not fatal, so the remaining rows still run.
            ADD_FAILURE() << "accepted a NUL in " << row.parameter;
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.number(), 5);
            EXPECT_EQ(error.description(), "Invalid procedure call or argument: " + row.parameter +
                                               " holds a NUL character");
            // The error names the parameter, never its value.
            EXPECT_EQ(error.description().find("other"), std::string::npos);
        }
    }
}

} // namespace
} // namespace quarto
