// The core and the ODBC adapter against PostgreSQL's ODBC driver and a real
// server, which the ctest fixture starts (postgres_server.sh) and stops.

#include "cls_database.h"
#include "dynamic_installer.h"
#include "odbc_data_access.h"
#include "odbc_rows.h"
#include "odbc_sandbox.h"
#include "recording_fakes.h"
#include "text/utf_convert.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cctype>
#include <cstdlib>

// PostgreSQL's driver loses a few bytes on a refused login; that is its own.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name, hence the extern "C". The pattern covers
    // only leaks whose stack passes through that module, so a leak of the adapter's own is still
    // reported.
    return "leak:psqlodbcw.so\n";
}

namespace quarto {
namespace {

using odbc::OdbcConnection;
using odbc::OdbcRecordset;
using testing::Message;
using testing::OdbcSandbox;
using testing::RecordingNotifier;

std::u16string u16(const std::string& text) {
    return text::toUtf16(text);
}

// Gives an empty string when the file cannot be opened or is empty; SetUp relies on this to notice
// a server that did not start.
std::string firstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Each test gets its own ODBC configuration, notifier and clsDatabase, while the server is shared.
// SetUp only gathers what a connection needs; a test that wants the table calls connect() itself.
class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* state = std::getenv("QUARTO_POSTGRES_STATE");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no path is built from a
        // null pointer.
        ASSERT_NE(state, nullptr) << "run under ctest, whose fixture starts the server";
        port = firstLine(std::filesystem::path(state) / "port");
        user = u16(firstLine(std::filesystem::path(state) / "user"));
        password = u16(firstLine(std::filesystem::path(state) / "password"));
        ASSERT_FALSE(port.empty()) << "the server fixture did not start";
        // The driver name has to match a section that testDriverSections() writes. User and
        // password stay out of the string, since they are handed to the open separately.
        connectionString =
            u"Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + u16(port) + u";Database=postgres";
        // The table is named after the running test, which keeps tests on the shared server apart.
        // PostgreSQL folds unquoted names to lower case, so the name is lowered here too. The cast
        // is needed because tolower is undefined for negative char values.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        table = u16("t_" + name);
    }

    // The server can outlive a test, so a table left by an earlier run is dropped first. Type 1
    // runs each statement without a transaction around it. A failed ASSERT ends only this helper,
    // not the test that called it.
    void connect() {
        ASSERT_EQ(database.ConnectToDatabase(connectionString, user, password), 0);
        ASSERT_EQ(database.ExecuteCmd(u"DROP TABLE IF EXISTS " + table, 1), 0);
        ASSERT_EQ(
            database.ExecuteCmd(u"CREATE TABLE " + table + u" (a INTEGER PRIMARY KEY, b TEXT)", 1),
            0);
    }

    std::vector<testing::Row> rowsOf(const std::u16string& sql) {
        return testing::readRows(connectionString, user, password, sql);
    }

    // Both at() calls and the dereference hold because COUNT(*) yields exactly one row with a
    // value that is not NULL. The number comes back as text, such as u"1".
    std::u16string countOf(const std::u16string& from) {
        return *rowsOf(u"SELECT COUNT(*) FROM " + from).at(0).at(0);
    }

    // Declaration order matters. The sandbox comes first, so the ODBC variables are set before
    // anything uses ODBC and are restored after everything else is gone; database comes after the
    // three objects it is built from.
    OdbcSandbox sandbox{testing::testDriverSections()};
    odbc::OdbcDataAccess data;
    RecordingNotifier notifier;
    odbc::DynamicInstaller installer;
    clsDatabase database{data, notifier, installer};
    std::string port;
    std::u16string user;
    std::u16string password;
    std::u16string connectionString;
    std::u16string table;
};

TEST_F(PostgresTest, ConnectsWithTheUserAndPasswordGivenToTheOpen) {
    EXPECT_EQ(database.ConnectToDatabase(connectionString, user, password), 0);
    // Given to the open, they win over the ones in the string.
    EXPECT_EQ(
        database.ConnectToDatabase(connectionString + u";UID=nobody;PWD=wrong", user, password), 0);
    EXPECT_TRUE(notifier.messages.empty());

    // Built from the real password, so it differs from it whatever the fixture chose, and is
    // distinctive enough to search for in the message.
    const std::u16string wrong = u"not-" + password;
    EXPECT_EQ(database.ConnectToDatabase(connectionString, user, wrong), 101);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              u"connection to server at \"127.0.0.1\", port " + u16(port) +
                  u" failed: FATAL:  password authentication failed for user \"quarto\"");
    EXPECT_EQ(notifier.messages[0].text.find(wrong), std::u16string::npos);
    EXPECT_EQ(database.cnnDatabase()->state(), 0);
}

TEST_F(PostgresTest, PasswordsHoldingConnectionStringSeparatorsGetThrough) {
    connect();
    const std::u16string role = u"quarto_tricky";
    // The outer blanks could be trimmed, ';' ends an attribute, and '}' ends a value in braces. It
    // holds no single quote, so it can stand in the SQL literal below as it is.
    const std::u16string tricky = u" a;b}c=d{e} ";
    database.ExecuteCmd(u"DROP ROLE IF EXISTS " + role, 1);
    ASSERT_EQ(database.ExecuteCmd(u"CREATE ROLE " + role + u" LOGIN PASSWORD '" + tricky + u"'", 1),
              0);
    clsDatabase other(data, notifier, installer);
    EXPECT_EQ(other.ConnectToDatabase(connectionString, role, tricky), 0);
    EXPECT_TRUE(notifier.messages.empty());
    // Ends the new role's use of its connection before the first connection drops the role.
    other.setCnnDatabase(nullptr);
    database.ExecuteCmd(u"DROP ROLE " + role, 1);
}

TEST_F(PostgresTest, TransactionsCommitAndRollBack) {
    connect();
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO " + table + u" VALUES (1, 'one')", 0), 0);
    EXPECT_EQ(countOf(table), u"1");

    // The second statement fails: the first is rolled back with it.
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO " + table + u" VALUES (2, 'two'); INSERT INTO " +
                                      table + u" VALUES (1, 'again')",
                                  0),
              1);
    ASSERT_EQ(notifier.messages.size(), 1u);
    // rfind with position 0 returns 0 only if the text starts with this prefix; the rest of the
    // driver's message is left open.
    EXPECT_EQ(notifier.messages[0].text.rfind(u"1\r\nERROR: duplicate key value violates unique "
                                              u"constraint",
                                              0),
              0u)
        << text::toUtf8(notifier.messages[0].text);
    EXPECT_EQ(countOf(table), u"1");

    // The connection goes on in autocommit after the rollback.
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO " + table + u" VALUES (3, 'three')", 1), 0);
    EXPECT_EQ(countOf(table), u"2");

    // A transaction of the caller's: another type neither commits nor ends it.
    database.cnnDatabase()->beginTrans();
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO " + table + u" VALUES (4, 'four')", 1), 0);
    database.cnnDatabase()->rollbackTrans();
    // Rows 1 and 3 remain. Had the type 1 command committed, row 4 would make it three.
    EXPECT_EQ(countOf(table), u"2");
}

TEST_F(PostgresTest, AnErrorInALaterResultOfABatchFailsTheCommand) {
    connect();
    ASSERT_EQ(database.ExecuteCmd(u"INSERT INTO " + table + u" VALUES (1, 'one')", 1), 0);
    // The SELECT succeeds and its result comes first, so the duplicate key shows up only when the
    // later results are fetched as well.
    EXPECT_NE(database.ExecuteCmd(u"SELECT 1; INSERT INTO " + table + u" VALUES (1, 'again')", 0),
              0);
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(countOf(table), u"1");
}

TEST_F(PostgresTest, RecordsetsUseTheDriversKeysetCursor) {
    connect();
    // Row 2 has a NULL, and row 3 has characters outside ASCII, one of which takes a surrogate
    // pair in UTF-16.
    ASSERT_EQ(database.ExecuteCmd(
                  u"INSERT INTO " + table + u" VALUES (1, 'eins'), (2, NULL), (3, 'Grüße 😀')", 0),
              0);
    // The driver offers forward-only, keyset and static cursors.
    const struct {
        // The first is the cursor type requested, the second what the recordset reports once open,
        // the third what the ODBC driver really uses. Dynamic is not on offer, so it becomes
        // keyset.
        std::int32_t asked;
        std::int32_t set;
        SQLULEN driverCursor;
    } rows[] = {
        {kOpenKeyset, kOpenKeyset, SQL_CURSOR_KEYSET_DRIVEN},
        {kOpenDynamic, kOpenKeyset, SQL_CURSOR_KEYSET_DRIVEN},
        {kOpenStatic, kOpenStatic, SQL_CURSOR_STATIC},
    };
    for (const auto& row : rows) {
        std::shared_ptr<Recordset> rsName;
        EXPECT_EQ(database.CreateRecordset(rsName, kLockReadOnly, row.asked,
                                           u"SELECT a, b FROM " + table + u" ORDER BY a"),
                  Variant(std::int16_t{0}));
        auto recordset = std::dynamic_pointer_cast<OdbcRecordset>(rsName);
        ASSERT_TRUE(recordset);
        EXPECT_EQ(recordset->cursorType(), row.set);
        EXPECT_EQ(recordset->odbcCursorType(), row.driverCursor);
        // The column is b: names are matched without regard to case.
        EXPECT_EQ(recordset->field(u"B"), u"eins");
        recordset->moveLast();
        EXPECT_EQ(recordset->field(1), u"Grüße 😀");
        // Going back from row 3 to row 2 needs a scrollable cursor. Its NULL reads as nullopt, not
        // as an empty string.
        recordset->movePrevious();
        EXPECT_EQ(recordset->field(u"b"), std::nullopt);
        EXPECT_EQ(recordset->field(u"a"), u"2");
    }
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(PostgresTest, TheCommandTimeoutEndsALongStatement) {
    auto connection = std::make_shared<OdbcConnection>();
    // The limit of one second is set on the connection and not on the command, which has to take
    // it from there. The statement would otherwise sleep for thirty.
    connection->setCommandTimeout(1);
    connection->setConnectionString(connectionString);
    connection->open(user, password);
    odbc::OdbcCommand command;
    command.setActiveConnection(connection);
    command.setCommandType(kCmdText);
    command.setCommandText(u"SELECT pg_sleep(30)");
    EXPECT_THROW(command.execute(), automation::AutomationError);
}

} // namespace
} // namespace quarto
