/*
 * Drives clsDatabase against fakes that write every call into one shared log, so a test can
 * compare the exact order of operations across connections, recordsets and commands. Hooks on the
 * fake data access prepare each new object, for instance to fail at a named operation or to report
 * a chosen state. The notifier and installer fakes record messages and requests, which shows the
 * split between failures the user sees and results the caller merely gets. The connection is
 * shared state: ConnectToDatabase or the client stores it, and the other methods use whatever is
 * stored at that moment.
 */
#include "cls_database.h"
#include "recording_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace quarto {
namespace {

using automation::AutomationError;
using testing::CallLog;
using testing::FakeConnection;
using testing::FakeDataAccess;
using testing::FakeRecordset;
using testing::Message;
using testing::RecordingInstaller;
using testing::RecordingNotifier;
using namespace std::string_literals;

constexpr std::int32_t kProviderError = -2147467259; // a negative, HRESULT-style number

// The database comes last among the members because they are initialised in order and it is built
// from the other three. It keeps working with those same objects, so a test may change a hook or
// result after construction and the next call sees it.
class ClsDatabaseTest : public ::testing::Test {
protected:
    // Counts from 1 to match the log's cnn1, cnn2. The fake data access holds weak references
    // only, so this gives null once nothing else owns the connection, and at() throws for a number
    // never created.
    std::shared_ptr<FakeConnection> connection(std::size_t number) {
        return data.connections.at(number - 1).lock();
    }

    // A connection the client stores itself, already open.
    std::shared_ptr<FakeConnection> storeOpenConnection(const std::string& name = "own") {
        // Shares the common log, so its calls appear in order among those of the objects the
        // database creates.
        auto own = std::make_shared<FakeConnection>(data.log, name);
        own->stateValue = kStateOpen;
        database.setCnnDatabase(own);
        return own;
    }

    // Every message carries the same title, so tests spell out just the text.
    Message message(const std::u16string& text) { return {text, u"Quarto"}; }

    FakeDataAccess data;
    RecordingNotifier notifier;
    RecordingInstaller installer;
    clsDatabase database{data, notifier, installer};
};

// ConnectToDatabase

TEST_F(ClsDatabaseTest, ConnectRunsTheOperationSequenceOnANewConnection) {
    EXPECT_EQ(database.ConnectToDatabase(u"DSN=books;Extra=1", u"ann", u"secret"), 0);
    // The settings must be in place before open, and the credentials go to open itself, not into
    // the connection string. The state is read last because it decides the result.
    const CallLog expected = {
        "new cnn1",
        "cnn1.setCommandTimeout(20)",
        "cnn1.setProvider(MSDASQL)",
        "cnn1.setConnectionString(DSN=books;Extra=1)",
        "cnn1.open(ann,secret)",
        "cnn1.state()",
    };
    EXPECT_EQ(data.log, expected);
    EXPECT_EQ(database.cnnDatabase(), connection(1));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, ConnectPassesEmptyCredentialsWhenOmitted) {
    EXPECT_EQ(database.ConnectToDatabase(u"books"), 0);
    // Index 4 is the open call in the sequence checked above.
    EXPECT_EQ(data.log.at(4), "cnn1.open(,)");
}

TEST_F(ClsDatabaseTest, ConnectGivesZeroOnlyForStateExactlyOpen) {
    // States combine as bits in ADO: 5 and 9 contain the open bit, 1, together with another. They
    // still give -1, so the method compares for equality and does not test the bit.
    const struct {
        std::int32_t stateAfterOpen;
        std::int32_t result;
    } rows[] = {{1, 0}, {0, -1}, {5, -1}, {9, -1}, {-1, -1}};
    for (const auto& row : rows) {
        // Fresh objects for each row keep the log, messages and stored connection of one case out
        // of the next. The hook captures the row by reference, so it must not outlive the loop
        // pass.
        FakeDataAccess freshData;
        freshData.prepareConnection = [&](FakeConnection& c) {
            c.stateAfterOpen = row.stateAfterOpen;
        };
        RecordingNotifier freshNotifier;
        clsDatabase fresh(freshData, freshNotifier, installer);
        EXPECT_EQ(fresh.ConnectToDatabase(u"books"), row.result) << row.stateAfterOpen;
        EXPECT_TRUE(freshNotifier.messages.empty());
    }
}

TEST_F(ClsDatabaseTest, ConnectErrorShowsTheDescriptionAloneAndReturnsTheNumberUnchanged) {
    // Operations before, at and after open fail in turn. An error numbered -1 returns the same
    // value as a connection that is not open, so only the message distinguishes the two. INT32_MIN
    // also passes through, unlike in ExecuteCmd, which takes the absolute value.
    const struct {
        std::string failingOperation;
        std::int32_t number;
    } rows[] = {
        {"open", kProviderError},  {"open", 3706},       {"setProvider", 3706},
        {"setCommandTimeout", -1}, {"state", INT32_MIN},
    };
    for (const auto& row : rows) {
        FakeDataAccess freshData;
        freshData.prepareConnection = [&](FakeConnection& c) {
            c.failures.emplace(row.failingOperation, AutomationError(row.number, "It failed."));
        };
        RecordingNotifier freshNotifier;
        clsDatabase fresh(freshData, freshNotifier, installer);
        EXPECT_EQ(fresh.ConnectToDatabase(u"nowhere"), row.number) << row.failingOperation;
        ASSERT_EQ(freshNotifier.messages.size(), 1u);
        EXPECT_EQ(freshNotifier.messages[0], message(u"It failed."));
        // The new, unopened connection stays stored.
        EXPECT_EQ(fresh.cnnDatabase(), freshData.connections.at(0).lock());
    }
}

TEST_F(ClsDatabaseTest, ConnectTwiceReplacesTheFirstConnectionEvenWhenTheSecondOpenFails) {
    EXPECT_EQ(database.ConnectToDatabase(u"books"), 0);
    // Set after the first connect, so only the second connection fails to open.
    data.prepareConnection = [](FakeConnection& c) {
        c.failures.emplace("open", AutomationError(kProviderError, "No such data source."));
    };
    EXPECT_EQ(database.ConnectToDatabase(u"missing"), kProviderError);
    EXPECT_EQ(database.cnnDatabase(), connection(2));
    // The first one is released, not closed: nothing else holds it.
    EXPECT_TRUE(data.connections.at(0).expired());
}

// CreateRecordset

TEST_F(ClsDatabaseTest, RecordsetRunsTheOperationSequence) {
    storeOpenConnection();
    std::shared_ptr<Recordset> rsName;
    // The result's type carries meaning: a 16-bit 0 or -1 is the method's own verdict, while a
    // 32-bit value is an error number.
    const Variant result =
        database.CreateRecordset(rsName, kLockOptimistic, kOpenStatic, u"SELECT * FROM books");
    // A fatal check, because std::get on the wrong alternative would throw.
    ASSERT_TRUE(std::holds_alternative<std::int16_t>(result));
    EXPECT_EQ(std::get<std::int16_t>(result), 0);
    // The connection's state is checked before a recordset exists. The cursor location comes
    // before the supports question, whose answer settles the cursor type, and everything is set
    // before open. Static cursor and optimistic lock are both 3 here, so the next test varies the
    // cursor type.
    const CallLog expected = {
        "own.state()",
        "new rs1",
        "rs1.setSource(SELECT * FROM books)",
        "rs1.setActiveConnection(own)",
        "rs1.setCursorLocation(2)",
        "rs1.supports(3)",
        "rs1.setCursorType(3)",
        "rs1.setLockType(3)",
        "rs1.open()",
        "rs1.state()",
    };
    EXPECT_EQ(data.log, expected);
    EXPECT_EQ(rsName, data.recordsets.at(0).lock());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, RecordsetCursorTypeFallsBackToKeysetWhenNotSupported) {
    // The asked cursor type is itself the number handed to supports. A no replaces it with 1,
    // keyset, whatever was asked; a yes passes it on untouched, even the unspecified -1.
    const struct {
        std::int32_t asked;
        bool supported;
        std::string cursorTypeSet;
    } rows[] = {
        {kOpenDynamic, false, "rs1.setCursorType(1)"},
        {kOpenStatic, false, "rs1.setCursorType(1)"},
        {kOpenForwardOnly, false, "rs1.setCursorType(1)"},
        {kOpenDynamic, true, "rs1.setCursorType(2)"},
        {kOpenForwardOnly, true, "rs1.setCursorType(0)"},
        {kUnspecified, true, "rs1.setCursorType(-1)"},
    };
    for (const auto& row : rows) {
        FakeDataAccess freshData;
        freshData.prepareRecordset = [&](FakeRecordset& r) { r.supportsAnswer = row.supported; };
        RecordingNotifier freshNotifier;
        clsDatabase fresh(freshData, freshNotifier, installer);
        auto own = std::make_shared<FakeConnection>(freshData.log, "own");
        own->stateValue = kStateOpen;
        fresh.setCnnDatabase(own);
        std::shared_ptr<Recordset> rsName;
        fresh.CreateRecordset(rsName, kLockReadOnly, row.asked, u"SELECT 1");
        // Indexes 5 and 6 are the supports and setCursorType calls, counted from the connection's
        // state check at 0.
        EXPECT_EQ(freshData.log.at(5), "rs1.supports(" + std::to_string(row.asked) + ")");
        EXPECT_EQ(freshData.log.at(6), row.cursorTypeSet) << row.asked << " " << row.supported;
    }
}

TEST_F(ClsDatabaseTest, RecordsetOnAConnectionNotOpenGivesMinusOneAndLeavesRsNameAlone) {
    // State 5 contains the open bit and is refused all the same, as in ConnectToDatabase.
    for (const std::int32_t state : {0, 4, 5}) {
        auto own = storeOpenConnection();
        own->stateValue = state;
        auto previous = std::make_shared<FakeRecordset>(data.log, "previous");
        std::shared_ptr<Recordset> rsName = previous;
        const Variant result = database.CreateRecordset(rsName, kLockReadOnly, kOpenStatic, u"x");
        // Comparing variants compares the held type as well, so a 32-bit -1 would fail here.
        EXPECT_EQ(result, Variant(std::int16_t{-1})) << state;
        EXPECT_EQ(rsName, previous);
    }
    // The check comes before creation, which is why the caller's earlier recordset survives.
    EXPECT_TRUE(data.recordsets.empty());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, RecordsetNotOpenAfterOpenGivesMinusOne) {
    storeOpenConnection();
    data.prepareRecordset = [](FakeRecordset& r) { r.stateAfterOpen = 0; };
    std::shared_ptr<Recordset> rsName;
    const Variant result = database.CreateRecordset(rsName, kLockReadOnly, kOpenStatic, u"x");
    EXPECT_EQ(result, Variant(std::int16_t{-1}));
    // The caller's reference is set before the outcome is known, so it receives the recordset even
    // though that never opened.
    EXPECT_EQ(rsName, data.recordsets.at(0).lock());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, RecordsetErrorGivesTheNumberAs32BitsAndKeepsTheNewRecordset) {
    // Error number 1 would fit 16 bits but must still arrive as 32, or a caller could not tell an
    // error from a verdict. Failing at setSource, the first operation, shows that rsName already
    // holds the new recordset by then.
    const struct {
        std::string failingOperation;
        std::int32_t number;
    } rows[] = {
        {"open", kProviderError},     {"open", 1},      {"supports", 3251},
        {"setLockType", -2146825287}, {"setSource", 7},
    };
    for (const auto& row : rows) {
        FakeDataAccess freshData;
        freshData.prepareRecordset = [&](FakeRecordset& r) {
            r.failures.emplace(row.failingOperation, AutomationError(row.number, "No table."));
        };
        RecordingNotifier freshNotifier;
        clsDatabase fresh(freshData, freshNotifier, installer);
        auto own = std::make_shared<FakeConnection>(freshData.log, "own");
        own->stateValue = kStateOpen;
        fresh.setCnnDatabase(own);
        std::shared_ptr<Recordset> rsName;
        const Variant result = fresh.CreateRecordset(rsName, kLockReadOnly, kOpenStatic, u"x");
        ASSERT_TRUE(std::holds_alternative<std::int32_t>(result)) << row.failingOperation;
        EXPECT_EQ(std::get<std::int32_t>(result), row.number);
        ASSERT_EQ(freshNotifier.messages.size(), 1u);
        const std::string digits = std::to_string(row.number);
        // Digits and the minus sign are ASCII, so copying them one by one into 16-bit characters
        // gives the same text.
        EXPECT_EQ(freshNotifier.messages[0],
                  message(std::u16string(digits.begin(), digits.end()) + u"\r\nNo table."));
        EXPECT_EQ(rsName, freshData.recordsets.at(0).lock());
    }
}

// The very first step, reading the state of the missing connection, raises error 91. No recordset
// has been created by then, so rsName stays null.
TEST_F(ClsDatabaseTest, RecordsetWithNoConnectionStoredTakesTheErrorPath) {
    std::shared_ptr<Recordset> rsName;
    const Variant result = database.CreateRecordset(rsName, kLockReadOnly, kOpenStatic, u"x");
    EXPECT_EQ(result, Variant(std::int32_t{91}));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0],
              message(u"91\r\nObject variable or With block variable not set"));
    EXPECT_EQ(rsName, nullptr);
}

// ExecuteCmd

TEST_F(ClsDatabaseTest, ExecuteInATransactionRunsTheOperationSequence) {
    storeOpenConnection();
    EXPECT_EQ(database.ExecuteCmd(u"DELETE FROM books", 0), 0);
    // The command is created before the transaction begins, but bound to the connection only
    // afterwards. The commit follows execute, so a failure in between leaves something to roll
    // back.
    const CallLog expected = {
        "new cmd1",
        "own.beginTrans()",
        "cmd1.setActiveConnection(own)",
        "cmd1.setCommandType(1)",
        "cmd1.setCommandText(DELETE FROM books)",
        "cmd1.execute()",
        "own.commitTrans()",
    };
    EXPECT_EQ(data.log, expected);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, ExecuteWithAnyOtherDatabaseTypeNeverTouchesTransactions) {
    // Only 0 asks for a transaction; the list includes both neighbours of 0 and the 16-bit
    // extremes.
    for (const std::int16_t type : {1, -1, 2, 7, INT16_MIN, INT16_MAX}) {
        data.log.clear();
        storeOpenConnection();
        EXPECT_EQ(database.ExecuteCmd(u"DELETE FROM books", type), 0);
        // Clearing the log does not reset the count of commands, so the expected names are built
        // from the current count.
        const CallLog expected = {
            "new cmd" + std::to_string(data.commands),
            "cmd" + std::to_string(data.commands) + ".setActiveConnection(own)",
            "cmd" + std::to_string(data.commands) + ".setCommandType(1)",
            "cmd" + std::to_string(data.commands) + ".setCommandText(DELETE FROM books)",
            "cmd" + std::to_string(data.commands) + ".execute()",
        };
        EXPECT_EQ(data.log, expected) << type;
    }
    // A failing command with such a type asks for no rollback either.
    auto own = storeOpenConnection();
    data.prepareCommand = [](testing::FakeCommand& c) {
        c.failures.emplace("execute", AutomationError(19, "constraint failed"));
    };
    data.log.clear();
    EXPECT_EQ(database.ExecuteCmd(u"INSERT", 1), 19);
    // "Trans" occurs in the begin, commit and rollback calls alike, so one search rules out all
    // three.
    for (const std::string& call : data.log)
        EXPECT_EQ(call.find("Trans"), std::string::npos) << call;
}

TEST_F(ClsDatabaseTest, ExecuteErrorRollsBackShowsNumberAndDescriptionAndReturnsTheAbsoluteValue) {
    // The caller gets the number without its sign: -1 becomes 1, and -2147467259 becomes
    // 2147467259. The message keeps the sign, so the original number can be read only there.
    const struct {
        std::int32_t number;
        std::int32_t result;
    } rows[] = {{19, 19}, {-1, 1}, {kProviderError, 2147467259}, {INT32_MAX, INT32_MAX}};
    for (const auto& row : rows) {
        storeOpenConnection();
        data.prepareCommand = [&](testing::FakeCommand& c) {
            c.failures.emplace("execute", AutomationError(row.number, "Bad SQL."));
        };
        data.log.clear();
        notifier.messages.clear();
        EXPECT_EQ(database.ExecuteCmd(u"UPDATE", 0), row.result);
        // The rollback must be the last call, with nothing run on the connection after it.
        EXPECT_EQ(data.log.back(), "own.rollbackTrans()");
        EXPECT_EQ(std::count(data.log.begin(), data.log.end(), "own.commitTrans()"), 0);
        const std::string digits = std::to_string(row.number);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0],
                  message(std::u16string(digits.begin(), digits.end()) + u"\r\nBad SQL."));
    }
}

// The commit lies inside the guarded part, so its failure takes the same path as a failed command:
// rollback, message, absolute value.
TEST_F(ClsDatabaseTest, ExecuteCommitFailureRollsBack) {
    auto own = storeOpenConnection();
    own->failures.emplace("commitTrans", AutomationError(-2147168242, "Commit failed."));
    EXPECT_EQ(database.ExecuteCmd(u"UPDATE", 0), 2147168242);
    EXPECT_EQ(data.log.back(), "own.rollbackTrans()");
    EXPECT_EQ(notifier.messages.at(0), message(u"-2147168242\r\nCommit failed."));
}

// The absolute value of -2147483648 would be 2147483648, one more than 32 bits can hold, so error
// 6 is raised in place of a result. The message has been shown by then, since the conversion comes
// last.
TEST_F(ClsDatabaseTest, ExecuteErrorNumberWithoutAbsoluteValueOverflowsAfterTheMessage) {
    storeOpenConnection();
    data.prepareCommand = [](testing::FakeCommand& c) {
        c.failures.emplace("execute", AutomationError(INT32_MIN, "Odd."));
    };
    try {
        database.ExecuteCmd(u"UPDATE", 1);
        FAIL() << "no overflow";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), 6);
        EXPECT_EQ(error.description(), "Overflow");
    }
    EXPECT_EQ(notifier.messages.size(), 1u);
}

// The rollback runs before the message. When it throws, its error replaces the original 19, which
// is then neither shown nor returned.
TEST_F(ClsDatabaseTest, ExecuteRollbackFailureReachesTheCallerWithoutAMessage) {
    auto own = storeOpenConnection();
    own->failures.emplace("rollbackTrans", AutomationError(-2147168242, "No transaction."));
    data.prepareCommand = [](testing::FakeCommand& c) {
        c.failures.emplace("execute", AutomationError(19, "Bad SQL."));
    };
    try {
        database.ExecuteCmd(u"UPDATE", 0);
        FAIL() << "the rollback failure was swallowed";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), -2147168242);
        EXPECT_EQ(error.description(), "No transaction.");
    }
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, ExecuteWhoseBeginFailsAsksForARollbackAllTheSame) {
    auto own = storeOpenConnection();
    own->failures.emplace("beginTrans", AutomationError(3251, "No transactions here."));
    EXPECT_EQ(database.ExecuteCmd(u"UPDATE", 0), 3251);
    // The command was never bound or run: the failed begin jumps straight to the error path, which
    // asks for a rollback without checking that a transaction started.
    const CallLog expected = {"new cmd1", "own.beginTrans()", "own.rollbackTrans()"};
    EXPECT_EQ(data.log, expected);
    EXPECT_EQ(notifier.messages.at(0), message(u"3251\r\nNo transactions here."));

    // When that rollback fails too, its failure is what the caller gets.
    own->failures.emplace("rollbackTrans", AutomationError(-2147168242, "No transaction."));
    notifier.messages.clear();
    EXPECT_THROW(database.ExecuteCmd(u"UPDATE", 0), AutomationError);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ClsDatabaseTest, ExecuteWithNoConnectionStored) {
    // In a transaction: the rollback on the empty reference fails as well.
    try {
        // Begin fails on the missing connection, and so does the rollback in the error path. That
        // second failure leaves the method, so no message appears.
        database.ExecuteCmd(u"UPDATE", 0);
        FAIL() << "no failure raised";
    } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), 91);
    }
    EXPECT_TRUE(notifier.messages.empty());

    // Without one: the command fails for want of a connection, through the error path.
    EXPECT_EQ(database.ExecuteCmd(u"UPDATE", 1), 3709);
    EXPECT_EQ(notifier.messages.size(), 1u);
    // Fourth from the end, ahead of the type, text and execute calls: binding to nothing is
    // accepted, and the failure comes only at execute. It is cmd2 because the call above had
    // already created cmd1 before its begin failed.
    EXPECT_EQ(data.log.at(data.log.size() - 4), "cmd2.setActiveConnection(nothing)");
}

// cnnDatabase

TEST_F(ClsDatabaseTest, CnnDatabaseStartsEmptyAndHoldsWhatTheClientStores) {
    EXPECT_EQ(database.cnnDatabase(), nullptr);
    auto own = storeOpenConnection();
    EXPECT_EQ(database.cnnDatabase(), own);
    // With the test's own pointer reset, the database is the last owner, so the weak reference
    // expires only if storing null really lets go.
    std::weak_ptr<FakeConnection> watch = own;
    own.reset();
    database.setCnnDatabase(nullptr);
    EXPECT_TRUE(watch.expired());
}

TEST_F(ClsDatabaseTest, MethodsUseTheConnectionStoredByTheClient) {
    EXPECT_EQ(database.ConnectToDatabase(u"books"), 0);
    storeOpenConnection("mine");
    std::shared_ptr<Recordset> rsName;
    database.CreateRecordset(rsName, kLockReadOnly, kOpenStatic, u"x");
    database.ExecuteCmd(u"UPDATE", 0);
    // After the client's store, both binding calls and both transaction calls must name "mine" and
    // not the cnn1 that ConnectToDatabase had stored.
    for (const std::string& call : data.log) {
        if (call.find("setActiveConnection") != std::string::npos ||
            call.find("Trans") != std::string::npos) {
            EXPECT_NE(call.find("mine"), std::string::npos) << call;
        }
    }
}

// The during hooks run in the middle of a named operation and swap the stored connection, as a
// client called back at that point could. They show which steps read the stored reference again
// and which keep the one they started with.
TEST_F(ClsDatabaseTest, EveryStepReadsCnnDatabaseAnew) {
    // Replaced while ConnectToDatabase opens: the state comes from the replacement.
    auto replacement = std::make_shared<FakeConnection>(data.log, "replacement");
    replacement->stateValue = 0;
    data.prepareConnection = [&](FakeConnection& c) {
        c.during["open"] = [&] { database.setCnnDatabase(replacement); };
    };
    EXPECT_EQ(database.ConnectToDatabase(u"books"), -1);
    EXPECT_EQ(data.log.back(), "replacement.state()");

    // Replaced while a recordset is being made: it is bound to the replacement.
    auto first = storeOpenConnection("first");
    auto second = std::make_shared<FakeConnection>(data.log, "second");
    // The swap happens while the first connection answers the state check, so the check passes on
    // one connection and the recordset is bound to the other.
    first->during["state"] = [&] { database.setCnnDatabase(second); };
    std::shared_ptr<Recordset> rsName;
    database.CreateRecordset(rsName, kLockReadOnly, kOpenStatic, u"x");
    EXPECT_NE(std::find(data.log.begin(), data.log.end(), "rs1.setActiveConnection(second)"),
              data.log.end());

    // Replaced after the transaction began: the command runs on the new
    // connection, the commit goes to the connection of the call...
    first = storeOpenConnection("first");
    // The commit must go to the connection whose transaction was begun, so ExecuteCmd keeps hold
    // of that one for the whole call.
    first->during["beginTrans"] = [&] { database.setCnnDatabase(second); };
    data.log.clear();
    EXPECT_EQ(database.ExecuteCmd(u"UPDATE", 0), 0);
    const CallLog expected = {
        "new cmd1",
        "first.beginTrans()",
        "cmd1.setActiveConnection(second)",
        "cmd1.setCommandType(1)",
        "cmd1.setCommandText(UPDATE)",
        "cmd1.execute()",
        "first.commitTrans()",
    };
    EXPECT_EQ(data.log, expected);

    // ...and the error path's rollback to whatever is stored when it runs.
    first = storeOpenConnection("first");
    first->during["beginTrans"] = [&] { database.setCnnDatabase(second); };
    data.prepareCommand = [](testing::FakeCommand& c) {
        c.failures.emplace("execute", AutomationError(19, "Bad SQL."));
    };
    data.log.clear();
    EXPECT_EQ(database.ExecuteCmd(u"UPDATE", 0), 19);
    // Unlike the commit, the rollback reads the stored connection afresh, so it goes to "second"
    // although the transaction began on "first".
    EXPECT_EQ(data.log.back(), "second.rollbackTrans()");
}

// CreateDSN

TEST_F(ClsDatabaseTest, CreateDsnHandsTheInstallerTheDriverAndTheListAndReturnsItsResult) {
    // The installer's number comes back as it is, neither reduced to yes or no nor stripped of its
    // sign, with 0 as the refusal.
    for (const std::int32_t installerResult : {1, 7, -3, 0}) {
        installer.calls.clear();
        installer.result = installerResult;
        EXPECT_EQ(database.CreateDSN(u"Books", 0, u"books.mdb", u"C:\\Data\\", u"ann", u"pw"),
                  installerResult);
        ASSERT_EQ(installer.calls.size(), 1u);
        EXPECT_EQ(installer.calls[0].request, 1);
        EXPECT_EQ(installer.calls[0].driver, u"Microsoft Access Driver (*.Mdb)");
        EXPECT_EQ(installer.calls[0].attributes,
                  u"DESCRIPTION=Books\0DSN=Books\0UID= ann\0PWD= pw\0DBQ=C:\\Data\\books.mdb\0\0"s);
    }
    // A refusal (0) shows nothing.
    EXPECT_TRUE(notifier.messages.empty());
}

// A number outside the table is not refused here: the request still goes out with an empty driver
// name, and the 0 is the installer's own answer.
TEST_F(ClsDatabaseTest, CreateDsnOutsideTheTableSendsAnEmptyDriverName) {
    for (const std::int16_t number : {17, -1, INT16_MIN, INT16_MAX}) {
        installer.calls.clear();
        installer.result = 0;
        EXPECT_EQ(database.CreateDSN(u"Books", number, u"b.mdb", u"C:\\"), 0);
        ASSERT_EQ(installer.calls.size(), 1u) << number;
        EXPECT_EQ(installer.calls[0].driver, u"");
    }
}

// A thrown error and a plain refusal both return 0, so the message is the only sign of the
// difference. It puts number and description on one line, where the other methods separate them
// with a line break.
TEST_F(ClsDatabaseTest, CreateDsnErrorShowsConnectingMessageAndReturnsZero) {
    const struct {
        std::int32_t number;
        std::string description;
        std::u16string text;
    } rows[] = {
        {53, "File not found: ODBCCP32.DLL", u"Connecting... 53 File not found: ODBCCP32.DLL"},
        {453, "Can't find DLL entry point SQLConfigDataSource in ODBCCP32.DLL",
         u"Connecting... 453 Can't find DLL entry point SQLConfigDataSource in ODBCCP32.DLL"},
        {-5, "Odd.", u"Connecting... -5 Odd."},
    };
    for (const auto& row : rows) {
        notifier.messages.clear();
        installer.failure = AutomationError(row.number, row.description);
        EXPECT_EQ(database.CreateDSN(u"Books", 0, u"b.mdb", u"C:\\"), 0);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], message(row.text));
    }
}

TEST_F(ClsDatabaseTest, CreateDsnRefusesANulInAnyParameterBeforeTheInstaller) {
    // The length is given explicitly, because the constructor from a pointer alone would stop at
    // the NUL and leave just "a".
    const std::u16string nul(u"a\0b", 3);
    const struct {
        std::u16string parameter;
        std::u16string dsn, file, folder, user, password;
    } rows[] = {
        {u"strDSN", nul, u"f", u"p/", u"u", u"w"},
        {u"strDatabaseFileName", u"d", nul, u"p/", u"u", u"w"},
        {u"strAppPath", u"d", u"f", nul, u"u", u"w"},
        {u"strUName", u"d", u"f", u"p/", nul, u"w"},
        {u"strPWD", u"d", u"f", u"p/", u"u", nul},
    };
    for (const auto& row : rows) {
        notifier.messages.clear();
        EXPECT_EQ(database.CreateDSN(row.dsn, 0, row.file, row.folder, row.user, row.password), 0);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0],
                  message(u"Connecting... 5 Invalid procedure call or argument: " + row.parameter +
                          u" holds a NUL character"));
    }
    // The list is built, and its values checked, before the installer is called, so none of the
    // five rows reached it.
    EXPECT_TRUE(installer.calls.empty());
}

} // namespace
} // namespace quarto
