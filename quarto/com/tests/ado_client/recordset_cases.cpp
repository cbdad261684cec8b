#include "ado_errors.h"
#include "method_cases.h"
#include "quarto_session.h"
#include "report.h"

#include <functional>

namespace ado_client {
namespace {

// Every call of CreateRecordset on an open connection, in order; the caller's
// earlier recordset (Recordset#1) is released once the new one is handed over.
std::vector<std::wstring> creating(long lockType, long cursorAsked, long cursorSet,
                                   const std::wstring& source = L"\"SELECT * FROM Books\"") {
    // The sequence has 11 lines, and failingAfter counts on both their order and the release being
    // last. cursorAsked goes to Supports and cursorSet is what gets stored: creating(2, 2, 1) asks
    // about type 2, is refused and sets 1.
    return {
        L"Connection#1 get State()",
        L"Recordset#2 new",
        L"Recordset#2 put Source(BSTR " + source + L")",
        L"Recordset#2 put ActiveConnection(DISPATCH Connection#1)",
        L"Recordset#2 put CursorLocation(I4 2)",
        L"Recordset#2 call Supports(I4 " + std::to_wstring(cursorAsked) + L")",
        L"Recordset#2 put CursorType(I4 " + std::to_wstring(cursorSet) + L")",
        L"Recordset#2 put LockType(I4 " + std::to_wstring(lockType) + L")",
        L"Recordset#2 call Open(missing, missing, I4 -1, I4 -1, I4 -1)",
        L"Recordset#2 get State()",
        L"Recordset#1 free",
    };
}

// The first `count` calls, then the release of the caller's earlier recordset.
std::vector<std::wstring> failingAfter(std::size_t count) {
    auto lines = creating(3, 3, 3);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end() - 1);
    return lines;
}

// NewRecordset also applies to cases where Open or Supports fails: rsName is replaced even though
// the method reports an error. It stays Untouched where the method stops at the connection, before
// a recordset is created.
enum class RsName { Untouched, NewRecordset };

void checkTable(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    const struct {
        const wchar_t* name;
        bool connected;
        std::function<void(FakeAdo&)> arrange;
        long lockType;
        long cursorType;
        std::wstring result;
        std::vector<std::wstring> calls;
        std::vector<std::wstring> messages;
        RsName rsName;
    } rows[] = {
        {L"CreateRecordset with a supported cursor type",
         true,
         [](FakeAdo&) {},
         3,
         3,
         returnsI2(0),
         creating(3, 3, 3),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: unsupported cursor type becomes keyset",
         true,
         [](FakeAdo& f) { f.answerSupports(false); },
         2,
         2,
         returnsI2(0),
         creating(2, 2, 1),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: unsupported forward-only becomes keyset",
         true,
         [](FakeAdo& f) { f.answerSupports(false); },
         1,
         0,
         returnsI2(0),
         creating(1, 0, 1),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: supported forward-only stays",
         true,
         [](FakeAdo&) {},
         1,
         0,
         returnsI2(0),
         creating(1, 0, 0),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: unspecified cursor and lock pass as -1",
         true,
         [](FakeAdo&) {},
         -1,
         -1,
         returnsI2(0),
         creating(-1, -1, -1),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: recordset State 0 after Open",
         true,
         [](FakeAdo& f) { f.answerState(L"Recordset", 0); },
         3,
         3,
         returnsI2(-1),
         creating(3, 3, 3),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: recordset State 9 after Open",
         true,
         [](FakeAdo& f) { f.answerState(L"Recordset", 9); },
         3,
         3,
         returnsI2(-1),
         creating(3, 3, 3),
         {},
         RsName::NewRecordset},
        {L"CreateRecordset: connection State 0",
         true,
         [](FakeAdo& f) { f.answerState(L"Connection", 0); },
         3,
         3,
         returnsI2(-1),
         {L"Connection#1 get State()"},
         {},
         RsName::Untouched},
        {L"CreateRecordset: connection State 9",
         true,
         [](FakeAdo& f) { f.answerState(L"Connection", 9); },
         3,
         3,
         returnsI2(-1),
         {L"Connection#1 get State()"},
         {},
         RsName::Untouched},
        {L"CreateRecordset: Open fails",
         true,
         [](FakeAdo& f) { kNoSuchTable.raiseOn(f, L"Recordset", L"Open"); },
         3,
         3,
         returnsI4(kNoSuchTable.scode),
         failingAfter(9),
         {kNoSuchTable.numberedMessage()},
         RsName::NewRecordset},
        {L"CreateRecordset: Supports fails",
         true,
         [](FakeAdo& f) { kNotCapable.raiseOn(f, L"Recordset", L"Supports"); },
         3,
         3,
         returnsI4(kNotCapable.scode),
         failingAfter(6),
         {kNotCapable.numberedMessage()},
         RsName::NewRecordset},
        {L"CreateRecordset: connection State fails",
         true,
         [](FakeAdo& f) { kNotCapable.raiseOn(f, L"Connection", L"State"); },
         3,
         3,
         returnsI4(kNotCapable.scode),
         {L"Connection#1 get State()"},
         {kNotCapable.numberedMessage()},
         RsName::Untouched},
        {L"CreateRecordset with no connection stored",
         false,
         [](FakeAdo&) {},
         3,
         3,
         returnsI4(91),
         {},
         {L"91\r\n" + std::wstring(kObjectNotSet.description)},
         RsName::Untouched},
    };
    for (const auto& row : rows) {
        Session session(fake, capture, row.connected);
        if (!session.ready()) {
            check(row.name, false, L"a Quarto.clsDatabase", L"none");
            continue;
        }
        // The caller's rsName already holds a recordset of its own: Recordset#1.
        comkit::ComPtr<IDispatch> rsName = createAdo(fake_ado::Kind::Recordset);
        IDispatch* const before = rsName.get();
        session.calls();
        row.arrange(fake);
        Outcome outcome;
        session.createRecordset(outcome, rsName.addressOf(), row.lockType, row.cursorType,
                                L"SELECT * FROM Books");
        checkStep(row.name, session, outcome, row.result, row.calls, row.messages);
        if (row.rsName == RsName::Untouched)
            comkit::testing::checkObject(std::wstring(row.name) + L": rsName untouched",
                                         rsName.get(), before);
        else
            checkText(std::wstring(row.name) + L": rsName holds the new recordset",
                      session.nameOf(rsName.get()), L"Recordset#2");
    }
    checkNumber(L"CreateRecordset leaves no ADO object behind", fake.liveTotal(), 0);
}

// An empty rsName receives the recordset, which then belongs to the caller alone.
void checkEmptyRsName(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    Session session(fake, capture, true);
    comkit::ComPtr<IDispatch> rsName;
    Outcome outcome;
    session.createRecordset(outcome, rsName.addressOf(), 1, 0, L"SELECT 1");
    auto calls = creating(1, 0, 0, L"\"SELECT 1\"");
    for (auto& line : calls)
        if (line.starts_with(L"Recordset#2"))
            line.replace(0, 11, L"Recordset#1");
    calls.pop_back();
    checkStep(L"CreateRecordset into an empty rsName", session, outcome, returnsI2(0), calls, {});
    checkText(L"CreateRecordset into an empty rsName: rsName holds it",
              session.nameOf(rsName.get()), L"Recordset#1");
    rsName.reset();
    checkNumber(L"CreateRecordset: the caller's release ends the recordset",
                fake.liveObjects(L"Recordset"), 0);
}

} // namespace

void checkCreateRecordset(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    checkTable(fake, capture);
    checkEmptyRsName(fake, capture);
}

} // namespace ado_client
