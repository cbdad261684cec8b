#include "ado_errors.h"
#include "method_cases.h"
#include "quarto_session.h"
#include "report.h"

#include <functional>

namespace ado_client {
namespace {

// `executing` spells this text out again in its CommandText line, so the two must change together.
constexpr wchar_t kSql[] = L"UPDATE Books SET Price = 10";

// An error whose number is the lowest Long.
const AdoError kLowestNumber{static_cast<HRESULT>(0x80000000), L"Odd."};

// The number after # counts objects of one kind. The table expects it to start at 1 in each
// session, which is why its rows can share these lines.
const std::wstring kNew = L"Command#1 new";
const std::wstring kBegin = L"Connection#1 call BeginTrans()";
const std::wstring kCommit = L"Connection#1 call CommitTrans()";
const std::wstring kRollback = L"Connection#1 call RollbackTrans()";
const std::wstring kEnd = L"Command#1 free";

// The command's set-up and execution; the recordset Execute returns is
// released at once.
std::vector<std::wstring> executing(bool succeeds = true) {
    std::vector<std::wstring> lines = {
        L"Command#1 put ActiveConnection(DISPATCH Connection#1)",
        L"Command#1 put CommandType(I4 1)",
        L"Command#1 put CommandText(BSTR \"UPDATE Books SET Price = 10\")",
        L"Command#1 call Execute(missing, missing, I4 -1)",
    };
    // A failing Execute returns no recordset, so the journal stops at the call itself.
    if (succeeds) {
        lines.push_back(L"Recordset#1 new");
        lines.push_back(L"Recordset#1 free");
    }
    return lines;
}

// With no connection stored the command gets none, and ADO refuses to run it.
std::vector<std::wstring> unconnected() {
    auto calls = executing(false);
    // Replaced before kNew is inserted, while the ActiveConnection line is still at the front. The
    // result is six lines: new, three puts, Execute, free.
    calls.front() = L"Command#1 put ActiveConnection(DISPATCH null)";
    calls.insert(calls.begin(), kNew);
    calls.push_back(kEnd);
    return calls;
}

// Joins the parts in order: lines({{kNew}, executing(), {kEnd}}) gives 1 + 6 + 1 = 8 lines.
std::vector<std::wstring> lines(std::initializer_list<std::vector<std::wstring>> parts) {
    std::vector<std::wstring> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void checkTable(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    const struct {
        const wchar_t* name;
        bool connected;
        std::function<void(FakeAdo&)> arrange;
        short databaseType;
        std::wstring result;
        std::vector<std::wstring> calls;
        std::vector<std::wstring> messages;
    } rows[] = {
        {L"ExecuteCmd 0 in a transaction",
         true,
         [](FakeAdo&) {},
         0,
         returnsI4(0),
         lines({{kNew, kBegin}, executing(), {kCommit, kEnd}}),
         {}},
        {L"ExecuteCmd 1 without a transaction",
         true,
         [](FakeAdo&) {},
         1,
         returnsI4(0),
         lines({{kNew}, executing(), {kEnd}}),
         {}},
        {L"ExecuteCmd -1 without a transaction",
         true,
         [](FakeAdo&) {},
         -1,
         returnsI4(0),
         lines({{kNew}, executing(), {kEnd}}),
         {}},
        {L"ExecuteCmd 0: Execute fails and is rolled back",
         true,
         [](FakeAdo& f) { kSyntaxError.raiseOn(f, L"Command", L"Execute"); },
         0,
         returnsI4(kSyntaxError.absolute()),
         lines({{kNew, kBegin}, executing(false), {kEnd, kRollback}}),
         {kSyntaxError.numberedMessage()}},
        {L"ExecuteCmd 1: Execute fails, nothing to roll back",
         true,
         [](FakeAdo& f) { kSyntaxError.raiseOn(f, L"Command", L"Execute"); },
         1,
         returnsI4(kSyntaxError.absolute()),
         lines({{kNew}, executing(false), {kEnd}}),
         {kSyntaxError.numberedMessage()}},
        {L"ExecuteCmd 0: CommitTrans fails and is rolled back",
         true,
         [](FakeAdo& f) { kNotCapable.raiseOn(f, L"Connection", L"CommitTrans"); },
         0,
         returnsI4(kNotCapable.absolute()),
         lines({{kNew, kBegin}, executing(), {kCommit, kEnd, kRollback}}),
         {kNotCapable.numberedMessage()}},
        {L"ExecuteCmd 0: BeginTrans fails, the rollback succeeds",
         true,
         [](FakeAdo& f) { kNotCapable.raiseOn(f, L"Connection", L"BeginTrans"); },
         0,
         returnsI4(kNotCapable.absolute()),
         {kNew, kBegin, kEnd, kRollback},
         {kNotCapable.numberedMessage()}},
        {L"ExecuteCmd 1 with no connection stored",
         false,
         [](FakeAdo&) {},
         1,
         returnsI4(kNoConnection.absolute()),
         unconnected(),
         {kNoConnection.numberedMessage()}},
        // Abs of the lowest Long overflows after the message: the caller gets error 6.
        {L"ExecuteCmd: an error number with no absolute value",
         true,
         [](FakeAdo& f) { kLowestNumber.raiseOn(f, L"Command", L"Execute"); },
         1,
         raises(static_cast<HRESULT>(0x800A0006), L"Overflow"),
         lines({{kNew}, executing(false), {kEnd}}),
         {kLowestNumber.numberedMessage()}},
        // The rollback's own failure ends the call: no message, no result.
        {L"ExecuteCmd 0 with no connection stored",
         false,
         [](FakeAdo&) {},
         0,
         raises(kObjectNotSet.scode, kObjectNotSet.description),
         {kNew, kEnd},
         {}},
        {L"ExecuteCmd 0: BeginTrans and RollbackTrans fail",
         true,
         [](FakeAdo& f) {
             kNotCapable.raiseOn(f, L"Connection", L"BeginTrans");
             kNoTransaction.raiseOn(f, L"Connection", L"RollbackTrans");
         },
         0,
         raises(kNoTransaction.scode, kNoTransaction.description),
         {kNew, kBegin, kEnd, kRollback},
         {}},
        {L"ExecuteCmd 0: Execute and RollbackTrans fail",
         true,
         [](FakeAdo& f) {
             kSyntaxError.raiseOn(f, L"Command", L"Execute");
             kNoTransaction.raiseOn(f, L"Connection", L"RollbackTrans");
         },
         0,
         raises(kNoTransaction.scode, kNoTransaction.description),
         lines({{kNew, kBegin}, executing(false), {kEnd, kRollback}}),
         {}},
    };
    for (const auto& row : rows) {
        Session session(fake, capture, row.connected);
        if (!session.ready()) {
            check(row.name, false, L"a Quarto.clsDatabase", L"none");
            continue;
        }
        row.arrange(fake);
        Outcome outcome;
        session.executeCmd(outcome, kSql, row.databaseType);
        checkStep(row.name, session, outcome, row.result, row.calls, row.messages);
    }
    checkNumber(L"ExecuteCmd leaves no ADO object behind", fake.liveTotal(), 0);
}

// After a rollback failure the object and its connection go on working.
void checkUsableAfterRollbackFailure(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    Session session(fake, capture, true);
    kNotCapable.raiseOn(fake, L"Connection", L"BeginTrans");
    kNoTransaction.raiseOn(fake, L"Connection", L"RollbackTrans");
    Outcome failed;
    session.executeCmd(failed, kSql, 0);
    // Drops the journal lines of the first call; the comparison below expects those of the second
    // call alone.
    session.calls();
    Outcome next;
    // Type 1 uses neither BeginTrans nor RollbackTrans, so the failures armed above cannot affect
    // this call.
    session.executeCmd(next, kSql, 1);
    auto calls = lines({{kNew}, executing(), {kEnd}});
    // The failed call already used up Command#1, so the second command is Command#2; 9 is the
    // length of "Command#1". The recordset stays Recordset#1, because the first call ended at
    // BeginTrans and never reached Execute.
    for (auto& line : calls)
        if (line.starts_with(L"Command#1"))
            line.replace(0, 9, L"Command#2");
    checkStep(L"ExecuteCmd after a rollback failure", session, next, returnsI4(0), calls, {});
}

} // namespace

void checkExecuteCmd(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    checkTable(fake, capture);
    checkUsableAfterRollbackFailure(fake, capture);
}

} // namespace ado_client
