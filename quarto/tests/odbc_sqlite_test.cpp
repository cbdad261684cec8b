// The core and the ODBC adapter against Debian's SQLite driver, with data
// sources created through the real installer and our setup library.

#include "cls_database.h"
#include "dynamic_installer.h"
#include "odbc_data_access.h"
#include "odbc_rows.h"
#include "odbc_sandbox.h"
#include "recording_fakes.h"
#include "text/utf_convert.h"

#include <gtest/gtest.h>

#include <odbcinst.h>
#include <sqlext.h>
#include <sys/stat.h>

namespace quarto {
namespace {

using automation::AutomationError;
using namespace std::string_literals;
using odbc::OdbcConnection;
using odbc::OdbcRecordset;
using testing::Message;
using testing::OdbcSandbox;
using testing::RecordingNotifier;

using testing::Row;

// Error codes as signed 32-bit numbers, negative because their top bit is set: 0x80004005 reads as
// -2147467259. ConnectToDatabase and CreateRecordset hand them on with the sign, while ExecuteCmd
// returns them without it.
constexpr std::int32_t kDataSourceNotFound = -2147467259;
constexpr std::int32_t kInvalidArgument = -2146825287;
constexpr std::int32_t kTransactionExists = -2147168237;
constexpr std::int32_t kNoTransaction = -2147168242;
constexpr std::int32_t kObjectOpen = -2146824583;
constexpr std::int32_t kItemNotFound = -2146825023;
constexpr std::int32_t kNoCurrentRecord = -2146825267;
constexpr std::int32_t kCannotFetchBackward = -2147217884;
constexpr std::int32_t kProviderNotFound = -2146824582;

std::u16string u16(const std::string& text) {
    return text::toUtf16(text);
}

// Gives 0 when the work raises no AutomationError, so a row that expects an error fails if nothing
// is thrown. Any other exception passes through and fails the test.
std::int32_t errorNumberOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const AutomationError& error) {
        return error.number();
    }
    return 0;
}

// Each test starts with a fresh sandbox holding one data source, Books, whose database file lies
// in the sandbox folder. Nothing is left over from other tests, so connect() can create its table
// without dropping one first.
class SqliteTest : public ::testing::Test {
protected:
    SqliteTest() {
        // CreateDSN returns nonzero on success. The folder and the file name are joined as they
        // stand, so the folder has to end in a separator, which prefix() supplies. EXPECT is used
        // because ASSERT returns from the function and cannot stand in a constructor.
        EXPECT_NE(database.CreateDSN(u"Books", 0, u"books.db", u16(sandbox.prefix())), 0);
    }

    void connect() {
        ASSERT_EQ(database.ConnectToDatabase(u"Books"), 0);
        // The UNIQUE column gives the tests a simple way to make a statement fail partway, by
        // inserting the same number twice.
        ASSERT_EQ(database.ExecuteCmd(u"CREATE TABLE t (a INTEGER UNIQUE, b TEXT)", 1), 0);
    }

    std::vector<Row> rowsOf(const std::u16string& sql) {
        return testing::readRows(u"Books", {}, {}, sql);
    }

    std::u16string countOf(const std::u16string& table) {
        return *rowsOf(u"SELECT COUNT(*) FROM " + table).at(0).at(0);
    }

    // Being first, the sandbox is ready when the constructor body creates Books, and its folder is
    // removed only after database has been destroyed.
    OdbcSandbox sandbox{testing::testDriverSections()};
    odbc::OdbcDataAccess data;
    RecordingNotifier notifier;
    odbc::DynamicInstaller installer;
    clsDatabase database{data, notifier, installer};
};

TEST_F(SqliteTest, CreateDsnMakesADataSourceThatConnectToDatabaseOpensByName) {
    const std::string ini = sandbox.read(sandbox.userIni());
    // Driver 0's name leads to the SQLite library only because the sandbox has a section of that
    // name pointing there.
    EXPECT_NE(ini.find("[Books]\nDriver=Microsoft Access Driver (*.Mdb)\n"), std::string::npos)
        << ini;
    EXPECT_NE(ini.find("DBQ=" + sandbox.prefix() + "books.db\n"), std::string::npos) << ini;
    // This is the line the SQLite driver takes its file from; DBQ alone would not tell it which
    // file to open.
    EXPECT_NE(ini.find("Database=" + sandbox.prefix() + "books.db\n"), std::string::npos) << ini;

    connect();
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO t VALUES (1, 'one')", 0), 0);
    // The driver opened the named file, not a temporary database.
    EXPECT_TRUE(std::filesystem::exists(sandbox.folder / "books.db"));
    EXPECT_EQ(rowsOf(u"SELECT a, b FROM t"), (std::vector<Row>{{u"1", u"one"}}));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SqliteTest, CreateDsnWithAPasswordLeavesTheFileReadableByItsOwnerOnly) {
    // The file exists already, readable by others.
    std::filesystem::permissions(sandbox.userIni(), std::filesystem::perms(0644));

    EXPECT_NE(database.CreateDSN(u"Secure", 0, u"s.db", u16(sandbox.prefix()), u"ann", u"s3 cret"),
              0);
    struct stat info {};
    ASSERT_EQ(stat(sandbox.userIni().c_str(), &info), 0);
    // The mask drops the file type bits. The file was 0644 just before, so its mode must be
    // tightened even when the file is not new.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string ini = sandbox.read(sandbox.userIni());
    // The installer drops the blank after "UID=" and "PWD=".
    EXPECT_NE(ini.find("UID=ann\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PWD=s3 cret\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Books]"), std::string::npos) << "the other data source went missing";
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SqliteTest, CreateDsnGivesZeroWithoutAMessageWhenTheInstallerRefuses) {
    // The file already holds Books, so comparing the whole content at the end shows both that
    // nothing was added and that nothing was lost.
    const std::string before = sandbox.read(sandbox.userIni());
    const struct {
        const char* what;
        std::u16string dsn;
        std::int16_t driver;
    } rows[] = {
        {"a driver that is not installed", u"Sheets", 5},
        {"no driver name", u"Nothing", 17},
        {"no driver name", u"Nothing", -1},
        {"a line break that would add a section", u"Evil\n[Other]\nDriver=/tmp/evil.so", 0},
        {"a name the installer calls invalid", u"Bad[Name]", 0},
    };
    for (const auto& row : rows) {
        // A refusal by the installer is reported through the result alone: 0, with no message. The
        // NUL test below takes the other path, where an error is raised and the user is told.
        EXPECT_EQ(database.CreateDSN(row.dsn, row.driver, u"x.db", u16(sandbox.prefix())), 0)
            << row.what;
    }
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(sandbox.read(sandbox.userIni()), before);
}

TEST_F(SqliteTest, CreateDsnWithANulNeverReachesTheInstaller) {
    const std::string before = sandbox.read(sandbox.userIni());
    // The installer's attribute list uses NUL as its separator, so a password passed on like this
    // would add a second DSN=Books entry. The s suffix is needed to keep the NUL in the argument.
    EXPECT_EQ(
        database.CreateDSN(u"Other", 0, u"o.db", u16(sandbox.prefix()), u"ann", u"pw\0DSN=Books"s),
        0);
    EXPECT_EQ(notifier.messages,
              (std::vector<Message>{{u"Connecting... 5 Invalid procedure call or argument: strPWD "
                                     u"holds a NUL character",
                                     u"Quarto"}}));
    EXPECT_EQ(sandbox.read(sandbox.userIni()), before);
}

// unixODBC copies a value of 1000 bytes or more without its closing NUL and
// reads on past it, and cuts any line longer than 999 bytes: the setup library
// writes a value that fits whole and refuses a longer one before writing.
TEST_F(SqliteTest, CreateDsnWritesAValueThatFitsTheIniLineWholeAndRefusesALongerOne) {
    const std::string file = "x.db";
    // The length of the shortest database file path a row can have. The rest is padding: with a
    // sandbox under /tmp the prefix has 24 characters and x.db has 4, so 990 needs 962 letters f,
    // and 24 + 962 + 4 = 990. A row's length must not be below this, because the subtraction is
    // unsigned.
    const std::size_t prefixLength = sandbox.prefix().size() + file.size();
    const struct {
        const char* what;
        // Only one of the two lengths is near its limit in each row, so a refusal has a single
        // cause. The limits are 999 less the key and its '=': 990 for Database= and 995 for PWD=.
        // The blank that follows "PWD=" in the list does not count, as it is trimmed before the
        // value is measured.
        std::size_t databaseFileLength;
        std::size_t passwordLength;
        bool written;
    } rows[] = {
        {"database file at the limit of Database=", 990, 4, true},
        {"database file one past it", 991, 4, false},
        {"database file with a folder of 1100", prefixLength + 1100, 4, false},
        {"password at the limit of PWD=", prefixLength, 995, true},
        {"password one past it", prefixLength, 996, false},
        {"password of 10 MB", prefixLength, 10'000'000, false},
    };
    int number = 0;
    for (const auto& row : rows) {
        // A new name for each row keeps a section written by an earlier row from being read back
        // for a later one.
        const std::string name = "Long" + std::to_string(++number);
        // The padding follows the separator directly, so it becomes the start of the file name and
        // not a folder. No such file has to exist, since only the ini file is written.
        const std::string folder =
            sandbox.prefix() + std::string(row.databaseFileLength - prefixLength, 'f');
        const std::string password(row.passwordLength, 'p');
        const std::string before = sandbox.read(sandbox.userIni());
        const std::int32_t result =
            database.CreateDSN(u16(name), 0, u16(file), u16(folder), u"ann", u16(password));
        EXPECT_TRUE(notifier.messages.empty()) << row.what;
        if (row.written) {
            EXPECT_NE(result, 0) << row.what;
            const struct {
                const char* key;
                std::string value;
            } written[] = {{"DBQ", folder + file}, {"Database", folder + file}, {"PWD", password}};
            for (const auto& entry : written) {
                // Read back with unixODBC's own function, which shows that the value survives the
                // reader's line limit too and not just the writing. The buffer is larger than the
                // longest accepted value, so the reading itself cuts nothing.
                std::vector<char> value(4096);
                SQLGetPrivateProfileString(name.c_str(), entry.key, "", value.data(),
                                           static_cast<int>(value.size()), "odbc.ini");
                EXPECT_EQ(std::string(value.data()), entry.value) << row.what << ": " << entry.key;
            }
            continue;
        }
        EXPECT_EQ(result, 0) << row.what;
        // The length is checked before the first write, so a refused data source leaves no section
        // behind, not even a partial one.
        EXPECT_EQ(sandbox.read(sandbox.userIni()), before) << row.what;
        // CreateDSN says only 0 and shows no message, so the reason is found in the installer's
        // error list. Entry 1 is the first error posted. SQL_SUCCESS also means that the text
        // fitted the buffer, since a cut one would give SQL_SUCCESS_WITH_INFO.
        DWORD code = 0;
        std::vector<char> message(512);
        WORD length = 0;
        EXPECT_EQ(
            SQLInstallerError(1, &code, message.data(), static_cast<WORD>(message.size()), &length),
            SQL_SUCCESS)
            << row.what;
        EXPECT_EQ(code, static_cast<DWORD>(ODBC_ERROR_INVALID_KEYWORD_VALUE)) << row.what;
        // Even the short passwords have four p's, so this search would find a password quoted in
        // the message in every refused row.
        EXPECT_EQ(std::string(message.data()).find("ppp"), std::string::npos) << message.data();
    }
}

TEST_F(SqliteTest, TheSetupLibraryChangesAndRemovesDataSources) {
    // Books was created under the other driver name. Both sections name the same setup library, so
    // either name can change or remove the data source.
    const std::u16string driver = u"SQLite3";
    // These are the installer API's request numbers ODBC_CONFIG_DSN and ODBC_REMOVE_DSN.
    constexpr std::uint16_t kConfigDsn = 2;
    constexpr std::uint16_t kRemoveDsn = 3;
    // Changing keeps the keys not given.
    EXPECT_NE(installer.configDataSource(kConfigDsn, driver, u"DSN=Books\0UID= bob\0\0"s), 0);
    std::string ini = sandbox.read(sandbox.userIni());
    EXPECT_NE(ini.find("UID=bob\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Database=" + sandbox.prefix() + "books.db\n"), std::string::npos) << ini;
    // Only a data source that exists can be changed.
    EXPECT_EQ(installer.configDataSource(kConfigDsn, driver, u"DSN=Nowhere\0UID=bob\0\0"s), 0);
    // A refused change must not create the section it failed to find.
    EXPECT_EQ(sandbox.read(sandbox.userIni()).find("Nowhere"), std::string::npos);

    EXPECT_NE(installer.configDataSource(kRemoveDsn, driver, u"DSN=Books\0\0"s), 0);
    EXPECT_EQ(sandbox.read(sandbox.userIni()).find("[Books]"), std::string::npos);
    // With its section gone, the name no longer leads to a driver, and the connection fails as for
    // a name that never existed.
    EXPECT_EQ(database.ConnectToDatabase(u"Books"), kDataSourceNotFound);
}

TEST_F(SqliteTest, AMissingInstallerLibraryOrFunctionTakesTheErrorPath) {
    // The first library cannot be loaded at all; the second loads but lacks the function. Each
    // case has its own error number, 53 and 453.
    const struct {
        const char* library;
        const char* function;
        std::u16string message;
    } rows[] = {
        {"libquarto-no-such-installer.so.9", "SQLConfigDataSource",
         u"Connecting... 53 File not found: libquarto-no-such-installer.so.9"},
        {"libodbcinst.so.2", "SQLConfigDataSourceNowhere",
         u"Connecting... 453 Can't find DLL entry point SQLConfigDataSourceNowhere in "
         u"libodbcinst.so.2"},
    };
    for (const auto& row : rows) {
        RecordingNotifier rowNotifier;
        // Building the installer with a wrong library or function raises nothing here; the error
        // appears only when CreateDSN makes use of it.
        odbc::DynamicInstaller missing(row.library, row.function);
        clsDatabase other(data, rowNotifier, missing);
        EXPECT_EQ(other.CreateDSN(u"Other", 0, u"o.db", u16(sandbox.prefix())), 0);
        EXPECT_EQ(rowNotifier.messages, (std::vector<Message>{{row.message, u"Quarto"}}));
    }
}

TEST_F(SqliteTest, ABadDataSourceGivesItsErrorNumberAndMessage) {
    // An unknown source fails the same way as a bare name and inside a full connection string. The
    // third row names the driver library directly and needs no data source, so the SQLite driver
    // itself fails and its own number, 14, comes through. The last is stopped before any driver is
    // asked, because cut at the NUL it would open Books.
    const struct {
        std::u16string dsn;
        std::int32_t number;
        std::u16string message;
    } rows[] = {
        {u"NoSuchSource", kDataSourceNotFound,
         u"[unixODBC][Driver Manager]Data source name not found and no default driver specified"},
        {u"DSN=NoSuchSource;UID=x", kDataSourceNotFound,
         u"[unixODBC][Driver Manager]Data source name not found and no default driver specified"},
        {u"Driver=" + u16(QUARTO_SQLITE_DRIVER) + u";Database=/nonexistent/folder/x.db", 14,
         u"[SQLite]connect failed"},
        {u"Books\0;Database=/tmp/other.db"s, kInvalidArgument,
         u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
         u"one another.: the connection string holds a NUL character"},
    };
    for (const auto& row : rows) {
        // The rows share one notifier, and the comparison is with the whole list of messages.
        notifier.messages.clear();
        EXPECT_EQ(database.ConnectToDatabase(row.dsn), row.number);
        EXPECT_EQ(notifier.messages, (std::vector<Message>{{row.message, u"Quarto"}}));
        // A failed attempt still leaves a connection object to ask, and it is closed.
        EXPECT_EQ(database.cnnDatabase()->state(), 0);
    }
}

TEST_F(SqliteTest, AFailingStatementInATransactionLeavesNoPartialRows) {
    connect();
    // OR FAIL keeps the rows a statement wrote before it failed, unless the
    // transaction around it is rolled back.
    const std::u16string partialInsert =
        u"INSERT OR FAIL INTO t (a) SELECT column1 FROM (VALUES (1), (2), (2), (3))";
    // Rows 1 and 2 are written, the second 2 breaks the UNIQUE rule, and 3 is never reached. Type
    // 0 puts a transaction around the statement, and its rollback takes the first two rows away
    // again.
    EXPECT_EQ(database.ExecuteCmd(partialInsert, 0), 19);
    EXPECT_EQ(
        notifier.messages,
        (std::vector<Message>{{u"19\r\n[SQLite]UNIQUE constraint failed: t.a (19)", u"Quarto"}}));
    EXPECT_EQ(countOf(u"t"), u"0");

    // Without the transaction rows 1 and 2 stay. This also confirms the rollback above: had row 1
    // survived it, this statement would have failed at once and added nothing.
    EXPECT_EQ(database.ExecuteCmd(partialInsert, 1), 19);
    EXPECT_EQ(countOf(u"t"), u"2");

    // The connection is back in autocommit: the next statement is kept.
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO t (a) VALUES (9)", 0), 0);
    EXPECT_EQ(countOf(u"t"), u"3");
}

TEST_F(SqliteTest, OtherDatabaseTypesNeverBeginATransaction) {
    connect();
    // Inside a transaction of the caller's: a begin would fail, a commit would
    // keep the row.
    for (const std::int16_t type : {1, -1, 7}) {
        // Each round inserts the same 1 into the UNIQUE column, which works only if the rollback
        // of the round before really removed it.
        database.cnnDatabase()->beginTrans();
        EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO t (a) VALUES (1)", type), 0) << type;
        database.cnnDatabase()->rollbackTrans();
        EXPECT_EQ(countOf(u"t"), u"0") << type;
    }
    EXPECT_TRUE(notifier.messages.empty());

    // Type 0 does begin one, which fails here; its rollback ends the caller's.
    database.cnnDatabase()->beginTrans();
    // The result is the error number with its sign dropped, whereas the message shows it as it was
    // raised. The INSERT is not run, since the begin before it fails.
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO t (a) VALUES (1)", 0), 2147168237);
    EXPECT_EQ(notifier.messages,
              (std::vector<Message>{{u"-2147168237\r\nOnly one transaction can be active on this "
                                     u"session.",
                                     u"Quarto"}}));
    // The caller's transaction is already gone, so ending it a second time is an error.
    EXPECT_EQ(errorNumberOf([&] { database.cnnDatabase()->rollbackTrans(); }), kNoTransaction);
}

TEST_F(SqliteTest, WorkPendingWhenTheConnectionGoesIsRolledBack) {
    connect();
    database.cnnDatabase()->beginTrans();
    // Type 1 joins the transaction begun above and does not commit it, so the row is still pending
    // when the connection goes.
    EXPECT_EQ(database.ExecuteCmd(u"INSERT INTO t (a) VALUES (1)", 1), 0);
    // The fixture's database is the only holder of this connection in the test, so letting go of
    // it closes it.
    database.setCnnDatabase(nullptr);
    EXPECT_EQ(countOf(u"t"), u"0");
}

TEST_F(SqliteTest, RecordsetCursorTypeFallsBackToKeysetWhichTheDriverServesStatic) {
    connect();
    ASSERT_EQ(database.ExecuteCmd(u"INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')", 0),
              0);
    // The driver offers forward-only and static cursors only.
    const struct {
        // The recordset reports the type in the middle column even where the driver serves
        // another: for a dynamic request it says keyset, while the ODBC cursor underneath is
        // static.
        std::int32_t asked;
        std::int32_t set;
        SQLULEN driverCursor;
    } rows[] = {
        {kOpenDynamic, kOpenKeyset, SQL_CURSOR_STATIC},
        {kOpenKeyset, kOpenKeyset, SQL_CURSOR_STATIC},
        {kOpenStatic, kOpenStatic, SQL_CURSOR_STATIC},
        {kOpenForwardOnly, kOpenForwardOnly, SQL_CURSOR_FORWARD_ONLY},
    };
    for (const auto& row : rows) {
        std::shared_ptr<Recordset> rsName;
        const Variant result = database.CreateRecordset(rsName, kLockReadOnly, row.asked,
                                                        u"SELECT a, b FROM t ORDER BY a");
        EXPECT_EQ(result, Variant(std::int16_t{0})) << row.asked;
        auto recordset = std::dynamic_pointer_cast<OdbcRecordset>(rsName);
        ASSERT_TRUE(recordset);
        EXPECT_EQ(recordset->cursorType(), row.set);
        EXPECT_EQ(recordset->odbcCursorType(), row.driverCursor);
        EXPECT_EQ(recordset->field(u"b"), u"one");
        recordset->moveNext();
        EXPECT_EQ(recordset->field(1), u"two");
        if (row.driverCursor == SQL_CURSOR_FORWARD_ONLY) {
            // A forward-only cursor has no way back, so the row ends here; the moves below need a
            // scrollable one.
            EXPECT_EQ(errorNumberOf([&] { recordset->movePrevious(); }), kCannotFetchBackward);
            continue;
        }
        recordset->moveLast();
        EXPECT_EQ(recordset->field(0), u"3");
        // Past the last row is a position of its own: one step back from it lands on row 3, not on
        // row 2. Before the first row there is a matching position, bof, and only a further step
        // back from there is an error.
        recordset->moveNext();
        EXPECT_TRUE(recordset->eof());
        recordset->movePrevious();
        EXPECT_EQ(recordset->field(0), u"3");
        recordset->moveFirst();
        EXPECT_EQ(recordset->field(0), u"1");
        recordset->movePrevious();
        EXPECT_TRUE(recordset->bof());
        EXPECT_EQ(errorNumberOf([&] { recordset->movePrevious(); }), kNoCurrentRecord);
    }
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SqliteTest, RecordsetReadsFieldsByPositionAndName) {
    connect();
    // The text has 5003 UTF-16 units: 3000 + 1 + 2 + 2000, the emoji taking two. A field fetched
    // in pieces must come out whole, without a break inside that pair.
    const std::u16string longText = std::u16string(3000, u'x') + u"ü😀" + std::u16string(2000, u'y');
    ASSERT_EQ(database.ExecuteCmd(
                  u"INSERT INTO t VALUES (1, NULL), (2, ''), (3, '" + longText + u"')", 0),
              0);
    std::shared_ptr<Recordset> rsName;
    ASSERT_EQ(database.CreateRecordset(rsName, kLockReadOnly, kOpenForwardOnly,
                                       u"SELECT a AS Number, b AS Words FROM t ORDER BY a"),
              Variant(std::int16_t{0}));
    auto recordset = std::dynamic_pointer_cast<OdbcRecordset>(rsName);
    ASSERT_EQ(recordset->fieldCount(), 2u);
    // Field names are the aliases from the SELECT, not the names of the table's columns.
    EXPECT_EQ(recordset->fieldName(0), u"Number");
    EXPECT_EQ(recordset->fieldName(1), u"Words");
    EXPECT_FALSE(recordset->bof());
    EXPECT_EQ(recordset->field(u"NUMBER"), u"1");
    // NULL and the empty string stay distinct: row 1 gives nullopt and row 2 an empty text.
    EXPECT_EQ(recordset->field(u"words"), std::nullopt);
    recordset->moveNext();
    EXPECT_EQ(recordset->field(1), u"");
    recordset->moveNext();
    EXPECT_EQ(recordset->field(u"Words"), longText);
    EXPECT_EQ(errorNumberOf([&] { recordset->field(u"Missing"); }), kItemNotFound);
    // Positions count from 0, so with two columns 2 is the first one out of range. It gives the
    // same error as an unknown name.
    EXPECT_EQ(errorNumberOf([&] { recordset->field(2); }), kItemNotFound);
    recordset->moveNext();
    EXPECT_TRUE(recordset->eof());
    // Reaching the end is not an error, but reading a field there is, and so is another moveNext.
    EXPECT_EQ(errorNumberOf([&] { recordset->field(0); }), kNoCurrentRecord);
    EXPECT_EQ(errorNumberOf([&] { recordset->moveNext(); }), kNoCurrentRecord);

    std::shared_ptr<Recordset> empty;
    ASSERT_EQ(
        database.CreateRecordset(empty, kLockReadOnly, kOpenStatic, u"SELECT a FROM t WHERE a > 9"),
        Variant(std::int16_t{0}));
    const auto emptyRows = std::dynamic_pointer_cast<OdbcRecordset>(empty);
    // An empty result opens successfully, and both ends are true at once. A caller that goes by
    // the return value alone would read a row that is not there.
    EXPECT_TRUE(emptyRows->bof());
    EXPECT_TRUE(emptyRows->eof());
}

TEST_F(SqliteTest, RecordsetOutcomesOtherThanOpen) {
    connect();
    // A statement that is not a SELECT: it runs, and the recordset stays closed.
    std::shared_ptr<Recordset> noRows;
    // The result is a 16-bit -1, which sets it apart from the 0 of an open recordset and from the
    // 32-bit number of an error.
    EXPECT_EQ(database.CreateRecordset(noRows, kLockReadOnly, kOpenStatic,
                                       u"INSERT INTO t (a) VALUES (5)"),
              Variant(std::int16_t{-1}));
    EXPECT_EQ(noRows->state(), 0);
    EXPECT_EQ(countOf(u"t"), u"1");

    // An error: its number as 32 bits, and the new recordset, unopened, in rsName.
    std::shared_ptr<Recordset> failed;
    EXPECT_EQ(
        database.CreateRecordset(failed, kLockReadOnly, kOpenStatic, u"SELECT nothing FROM t"),
        Variant(std::int32_t{1}));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->state(), 0);
    EXPECT_EQ(notifier.messages, (std::vector<Message>{{u"1\r\n[SQLite]near \"nothing\": syntax "
                                                        u"error (1)",
                                                        u"Quarto"}}));

    // A connection that is not open: -1, rsName untouched.
    EXPECT_EQ(database.ConnectToDatabase(u"NoSuchSource"), kDataSourceNotFound);
    // Starts out pointing at an existing recordset, so a call that replaced or cleared the pointer
    // would show below.
    std::shared_ptr<Recordset> untouched = failed;
    EXPECT_EQ(database.CreateRecordset(untouched, kLockReadOnly, kOpenStatic, u"SELECT 1"),
              Variant(std::int16_t{-1}));
    EXPECT_EQ(untouched, failed);
}

TEST_F(SqliteTest, TextWithANulIsRefusedBeforeTheDriverSeesIt) {
    connect();
    ASSERT_EQ(database.ExecuteCmd(u"INSERT INTO t (a) VALUES (1), (2)", 0), 0);
    // Cut at the NUL, this would delete every row.
    EXPECT_EQ(database.ExecuteCmd(u"DELETE FROM t\0 WHERE a = 1"s, 0), 2146825287);
    EXPECT_NE(notifier.messages.at(0).text.find(u"the command text holds a NUL character"),
              std::u16string::npos);
    EXPECT_EQ(countOf(u"t"), u"2");

    std::shared_ptr<Recordset> rsName;
    // The recordset path has the same check, but here the number keeps its sign.
    EXPECT_EQ(database.CreateRecordset(rsName, kLockReadOnly, kOpenStatic,
                                       u"DELETE FROM t\0 WHERE a = 1"s),
              Variant(kInvalidArgument));
    EXPECT_EQ(countOf(u"t"), u"2");
}

TEST_F(SqliteTest, TheAdapterKeepsToTheRulesOfItsObjects) {
    connect();
    // The cast reaches members such as setProvider on the very connection that database uses,
    // which connect() has left open.
    auto connection = std::dynamic_pointer_cast<OdbcConnection>(database.cnnDatabase());
    // The rows run in this order on one connection and build on each other: the first leaves a
    // transaction open, which the second rolls back before its commit fails. The rows about a
    // second open and a new connection string need the connection to be still open.
    const struct {
        const char* what;
        std::function<void()> work;
        std::int32_t number;
    } rows[] = {
        {"a second begin",
         [&] {
             connection->beginTrans();
             connection->beginTrans();
         },
         kTransactionExists},
        {"a commit after the rollback",
         [&] {
             connection->rollbackTrans();
             connection->commitTrans();
         },
         kNoTransaction},
        {"a new connection string while open", [&] { connection->setConnectionString(u"Other"); },
         kObjectOpen},
        {"a second open", [&] { connection->open({}, {}); }, kObjectOpen},
        {"a provider other than ODBC's",
         [] {
             OdbcConnection other;
             other.setProvider(u"SQLOLEDB");
             other.setConnectionString(u"Books");
             other.open({}, {});
         },
         kProviderNotFound},
        {"a negative command timeout", [&] { connection->setCommandTimeout(-1); },
         kInvalidArgument},
        {"a cursor type outside the enumeration", [] { OdbcRecordset().setCursorType(4); },
         kInvalidArgument},
        {"a lock type outside the enumeration", [] { OdbcRecordset().setLockType(0); },
         kInvalidArgument},
    };
    // Each piece of work runs only here, not when the table is built, so the order of the rows is
    // the order of the calls.
    for (const auto& row : rows)
        EXPECT_EQ(errorNumberOf(row.work), row.number) << row.what;

    OdbcConnection lowerCase;
    // The ODBC provider's name is accepted in any case, while the table above shows that another
    // provider is refused.
    lowerCase.setProvider(u"msdasql");
    lowerCase.setConnectionString(u"Books");
    lowerCase.open({}, {});
    EXPECT_EQ(lowerCase.state(), kStateOpen);
}

} // namespace
} // namespace quarto
