#include "ado_errors.h"
#include "method_cases.h"
#include "quarto_session.h"
#include "report.h"

namespace ado_client {
namespace {

// The client stores a connection it made itself: the methods use that one.
void checkOwnConnection(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    Session session(fake, capture, true);
    const comkit::ComPtr<IDispatch> mine = createAdo(fake_ado::Kind::Connection);
    Arguments none;
    Outcome opened;
    call(mine.get(), L"Open", none, opened);
    session.calls();
    checkResult(L"cnnDatabase set by the client", session.setConnection(mine.get()), S_OK);
    checkLines(L"cnnDatabase set by the client: the earlier connection is released",
               session.calls(), {L"Connection#1 free"});
    comkit::testing::checkObject(L"cnnDatabase reads back the client's connection",
                                 session.connection().get(), mine.get());

    Outcome executed;
    session.executeCmd(executed, L"DELETE FROM Loans", 0);
    checkStep(L"ExecuteCmd on the client's connection", session, executed, returnsI4(0),
              {L"Command#1 new", L"Connection#2 call BeginTrans()",
               L"Command#1 put ActiveConnection(DISPATCH Connection#2)",
               L"Command#1 put CommandType(I4 1)",
               L"Command#1 put CommandText(BSTR \"DELETE FROM Loans\")",
               L"Command#1 call Execute(missing, missing, I4 -1)", L"Recordset#1 new",
               L"Recordset#1 free", L"Connection#2 call CommitTrans()", L"Command#1 free"},
              {});

    comkit::ComPtr<IDispatch> rsName;
    Outcome created;
    session.createRecordset(created, rsName.addressOf(), 1, 0, L"SELECT * FROM Loans");
    checkStep(L"CreateRecordset on the client's connection", session, created, returnsI2(0),
              {L"Connection#2 get State()", L"Recordset#2 new",
               L"Recordset#2 put Source(BSTR \"SELECT * FROM Loans\")",
               L"Recordset#2 put ActiveConnection(DISPATCH Connection#2)",
               L"Recordset#2 put CursorLocation(I4 2)", L"Recordset#2 call Supports(I4 0)",
               L"Recordset#2 put CursorType(I4 0)", L"Recordset#2 put LockType(I4 1)",
               L"Recordset#2 call Open(missing, missing, I4 -1, I4 -1, I4 -1)",
               L"Recordset#2 get State()"},
              {});
}

// Nothing stored: reading gives no object, and the methods take their error path.
void checkNoConnection(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    Session session(fake, capture, true);
    checkResult(L"cnnDatabase set to nothing", session.setConnection(nullptr), S_OK);
    Outcome read;
    get(session.database(), L"cnnDatabase", read);
    comkit::testing::checkReturned(L"cnnDatabase then reads as nothing", read,
                                   variantOf(static_cast<IDispatch*>(nullptr)));
    checkLines(L"cnnDatabase set to nothing releases the connection", session.calls(),
               {L"Connection#1 free"});
    Outcome executed;
    session.executeCmd(executed, L"DELETE FROM Loans", 1);
    checkStep(L"ExecuteCmd 1 after cnnDatabase was cleared", session, executed,
              returnsI4(kNoConnection.absolute()),
              {L"Command#1 new", L"Command#1 put ActiveConnection(DISPATCH null)",
               L"Command#1 put CommandType(I4 1)",
               L"Command#1 put CommandText(BSTR \"DELETE FROM Loans\")",
               L"Command#1 call Execute(missing, missing, I4 -1)", L"Command#1 free"},
              {kNoConnection.numberedMessage()});
}

// Releasing the object releases its connection with it.
void checkRelease(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    // The mark is taken while the session is alive, and the inner scope then ends it, so the lines
    // after the mark come from the release alone. They are read from the fake because the session
    // is gone.
    std::size_t mark = 0;
    {
        Session session(fake, capture, true);
        mark = fake.journal().size();
    }
    checkLines(L"releasing clsDatabase releases cnnDatabase", fake.journalFrom(mark),
               {L"Connection#1 free"});
}

} // namespace

void checkClientConnection(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    checkOwnConnection(fake, capture);
    checkNoConnection(fake, capture);
    checkRelease(fake, capture);
    checkNumber(L"cnnDatabase cases leave no ADO object behind", fake.liveTotal(), 0);
}

} // namespace ado_client
