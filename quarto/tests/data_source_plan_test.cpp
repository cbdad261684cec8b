/*
 * Checks the two steps that turn an installer's attribute string into the content of a data
 * source: ParseAttributeList splits the string into key and value pairs, and PlanDataSource takes
 * such pairs with the path of a driver library and gives back a name, the entries to write and a
 * password flag. The plan tests use pairs written by hand, so a failure there does not come from
 * the parser. Both steps refuse bad input by throwing SetupError, and the tests tell the reasons
 * apart by its installerCode. ReadsDatabaseKeyword, the rule that picks out the SQLite driver by
 * its library, is tested by itself.
 */
#include "data_source_plan.h"

#include <gtest/gtest.h>

#include <odbcinst.h>

#include <string>

namespace quarto::setup {
namespace {

using namespace std::string_literals;

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

TEST(SetupAttributeList, SplitsEntriesAndTrimsTheirBlanks) {
    // The s suffix keeps the embedded NULs, at the first of which a conversion from a plain
    // literal would stop. One NUL ends an entry and an empty entry ends the list. Only outer
    // blanks go: " p w " becomes "p w".
    const std::string list = "DESCRIPTION=Books\0DSN=Books\0UID= ann\0PWD= p w \0DBQ=/d/b.db\0\0"s;
    const std::vector<IniEntry> expected = {{"DESCRIPTION", "Books"},
                                            {"DSN", "Books"},
                                            {"UID", "ann"},
                                            {"PWD", "p w"},
                                            {"DBQ", "/d/b.db"}};
    EXPECT_EQ(ParseAttributeList(list.c_str()), expected);
    EXPECT_TRUE(ParseAttributeList("\0\0").empty());
    // A value keeps every '=' after the first.
    EXPECT_EQ(ParseAttributeList("PWD=a=b\0\0").at(0), (IniEntry{"PWD", "a=b"}));
}

TEST(SetupAttributeList, RefusesEntriesThatAreNotKeywordValuePairs) {
    // In turn: no '=' at all, nothing before the '=', and a keyword that is empty once its blank
    // is trimmed.
    for (const std::string& list : {"DSN\0\0"s, "=value\0\0"s, " =value\0\0"s}) {
        try {
            ParseAttributeList(list.c_str());
            ADD_FAILURE() << list;
        } catch (const SetupError& error) {
            EXPECT_EQ(error.installerCode, ODBC_ERROR_INVALID_KEYWORD_VALUE);
        }
    }
    EXPECT_THROW(ParseAttributeList(nullptr), SetupError);
}

TEST(SetupDriverLibrary, KnowsWhichDriversReadTheFileFromDatabase) {
    // Only the file name decides. A version after a hyphen still matches, but a longer name does
    // not, nor does a folder that merely carries the library's name.
    const struct {
        const char* library;
        bool readsDatabase;
    } rows[] = {
        {"libsqlite3odbc.so", true},
        {kSqliteDriver, true},
        {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc-0.9998.so", true},
        {"/usr/lib/odbc/libsqliteodbc.so", true},
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", false},
        {"/opt/libsqlite3odbcx.so", false},
        {"/opt/libsqlite3odbc.so.d/other.so", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ReadsDatabaseKeyword(row.library), row.readsDatabase) << row.library;
}

TEST(SetupPlan, WritesTheAttributesUnderTheDataSourceName) {
    const std::vector<IniEntry> attributes = {{"DESCRIPTION", "Books"},
                                              {"DSN", "Books"},
                                              {"UID", "ann"},
                                              {"PWD", "pw"},
                                              {"DBQ", "/d/b.db"}};
    const DataSourcePlan forSqlite = PlanDataSource(attributes, kSqliteDriver);
    EXPECT_EQ(forSqlite.name, "Books");
    // DSN becomes the plan's name and leaves the entries; the other pairs keep their order, and
    // Database is appended with the value of DBQ.
    const std::vector<IniEntry> sqliteEntries = {{"DESCRIPTION", "Books"},
                                                 {"UID", "ann"},
                                                 {"PWD", "pw"},
                                                 {"DBQ", "/d/b.db"},
                                                 {"Database", "/d/b.db"}};
    EXPECT_EQ(forSqlite.entries, sqliteEntries);
    EXPECT_TRUE(forSqlite.holdsPassword);

    const DataSourcePlan forOther = PlanDataSource(attributes, "psqlodbcw.so");
    // Five attributes less DSN make four: this driver gets no Database entry.
    EXPECT_EQ(forOther.entries.size(), 4u);
    EXPECT_EQ(forOther.entries.back(), (IniEntry{"DBQ", "/d/b.db"}));
}

TEST(SetupPlan, LeavesOutEmptyValuesAndKeepsAGivenDatabase) {
    // An empty DBQ yields no Database entry either, and an empty PWD does not count as a password.
    const DataSourcePlan omitted = PlanDataSource(
        {{"DESCRIPTION", "B"}, {"DSN", "B"}, {"UID", ""}, {"PWD", ""}, {"DBQ", ""}}, kSqliteDriver);
    EXPECT_EQ(omitted.entries, (std::vector<IniEntry>{{"DESCRIPTION", "B"}}));
    EXPECT_FALSE(omitted.holdsPassword);

    // With Database given, DBQ is not copied over it, and no second Database entry appears.
    const DataSourcePlan given =
        PlanDataSource({{"DSN", "B"}, {"Database", "/x.db"}, {"DBQ", "/y.db"}}, kSqliteDriver);
    EXPECT_EQ(given.entries, (std::vector<IniEntry>{{"Database", "/x.db"}, {"DBQ", "/y.db"}}));

    // Keywords match whatever their case, and Password sets the flag as PWD does.
    EXPECT_TRUE(PlanDataSource({{"dsn", "B"}, {"Password", "s"}}, "").holdsPassword);
}

TEST(SetupPlan, RefusesWhatWouldBreakTheIniFile) {
    // A line break is refused in a value, in the name and in a key alike. The last two rows lack a
    // name, once by leaving DSN out and once by an empty one, and get the other code.
    const struct {
        std::vector<IniEntry> attributes;
        int code;
    } rows[] = {
        {{{"DSN", "B"}, {"DBQ", "/x.db\n[Evil]\nDriver=/tmp/evil.so"}},
         ODBC_ERROR_INVALID_KEYWORD_VALUE},
        {{{"DSN", "B\r\nDriver=/tmp/evil.so"}}, ODBC_ERROR_INVALID_KEYWORD_VALUE},
        {{{"DSN", "B"}, {"Driver\nX", "1"}}, ODBC_ERROR_INVALID_KEYWORD_VALUE},
        {{{"DESCRIPTION", "B"}}, ODBC_ERROR_INVALID_DSN},
        {{{"DSN", ""}, {"DBQ", "/x.db"}}, ODBC_ERROR_INVALID_DSN},
    };
    for (const auto& row : rows) {
        try {
            PlanDataSource(row.attributes, kSqliteDriver);
            ADD_FAILURE() << row.attributes.front().value;
        } catch (const SetupError& error) {
            EXPECT_EQ(error.installerCode, row.code) << error.message;
        }
    }
}

// unixODBC holds a "KEY=VALUE" line of 999 bytes whole; the SQLite driver's
// database file goes in twice, the longer line being Database=.
TEST(SetupPlan, RefusesAValueLongerThanTheIniFileHoldsWithoutShowingIt) {
    // Each limit is 999 less the key and its '=': DBQ= takes 4 and leaves 995, Database= takes 9
    // and leaves 990, DESCRIPTION= takes 12 and leaves 987. With the SQLite driver DBQ must also
    // fit as Database=, so its limit falls to 990.
    const struct {
        const char* key;
        std::string_view driver;
        std::size_t most;
    } rows[] = {
        {"DBQ", "", 995}, {"DBQ", kSqliteDriver, 990}, {"Database", "", 990}, {"PWD", "", 995},
        {"UID", "", 995}, {"DESCRIPTION", "", 987},
    };
    for (const auto& row : rows) {
        const std::string atLimit(row.most, 'v');
        const DataSourcePlan plan = PlanDataSource({{"DSN", "B"}, {row.key, atLimit}}, row.driver);
        // DSN is not among the entries, so the key under test comes first.
        EXPECT_EQ(plan.entries.at(0), (IniEntry{row.key, atLimit})) << row.key;

        const std::string pastLimit(row.most + 1, 'v');
        try {
            PlanDataSource({{"DSN", "B"}, {row.key, pastLimit}}, row.driver);
            ADD_FAILURE() << row.key << " of " << pastLimit.size() << " characters was accepted";
        } catch (const SetupError& error) {
            EXPECT_EQ(error.installerCode, ODBC_ERROR_INVALID_KEYWORD_VALUE);
            EXPECT_NE(error.message.find(std::to_string(row.most) + " bytes"), std::string::npos)
                << error.message;
            // Three v's in a row can only come from the refused value, which may be a password.
            EXPECT_EQ(error.message.find("vvv"), std::string::npos) << error.message;
        }
    }
}

} // namespace
} // namespace quarto::setup
