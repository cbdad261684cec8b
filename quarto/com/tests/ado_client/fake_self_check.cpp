#include "fake_self_check.h"

#include "com_ptr.h"
#include "dispatch_call.h"
#include "registration.h"
#include "report.h"

namespace ado_client {
namespace {

using comkit::ComPtr;

// Builds the identifiers that differ in their first field alone: ado(0x550) is
// 00000550-0000-0010-8000-00AA006D2EA4.
constexpr GUID ado(unsigned long first) {
    return {first, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
}

void checkIdentity() {
    const struct {
        const wchar_t* progId;
        fake_ado::Kind kind;
        std::vector<IID> interfaces;
    } classes[] = {
        {L"ADODB.Connection", fake_ado::Kind::Connection, {ado(0x550), ado(0x515)}},
        {L"ADODB.Recordset",
         fake_ado::Kind::Recordset,
         {ado(0x555), ado(0x556), ado(0x54F), ado(0x50E)}},
        {L"ADODB.Command",
         fake_ado::Kind::Command,
         {ado(0x54E),
          ado(0x508),
          {0xB08400BD, 0xF9D1, 0x4D02, {0xB8, 0x56, 0x71, 0xD5, 0xDB, 0xA1, 0x23, 0xE9}}}},
    };
    for (const auto& entry : classes) {
        CLSID found{};
        const HRESULT status = CLSIDFromProgID(entry.progId, &found);
        checkShown(std::wstring(L"fake ProgID ") + entry.progId,
                   hex(status) + L" " + comkit::guidText(found),
                   hex(S_OK) + L" " + comkit::guidText(fake_ado::classOf(entry.kind).classId));
        const ComPtr<IDispatch> object = createAdo(entry.kind);
        // Each interface that is not the object itself, by its identifier.
        std::wstring others;
        for (const IID& iid : entry.interfaces) {
            ComPtr<IUnknown> answer;
            if (!object || FAILED(object->QueryInterface(iid, answer.putVoid())) ||
                answer.get() != object.get())
                others += L" " + comkit::guidText(iid);
        }
        checkShown(std::wstring(L"fake ADO interfaces of ") + entry.progId, L"all" + others,
                   L"all");
    }
}

void checkJournal(FakeAdo& fake) {
    fake.reset();
    {
        const ComPtr<IDispatch> connection = createAdo(fake_ado::Kind::Connection);
        Outcome done;
        Arguments timeout;
        timeout.i4(20);
        put(connection.get(), L"CommandTimeout", timeout, done);
        Outcome stored;
        get(connection.get(), L"commandtimeout", stored);
        comkit::testing::checkVariant(L"fake keeps a put value", stored.value, variantOf(20));
        Outcome closed;
        get(connection.get(), L"State", closed);
        Arguments open;
        open.text(L"").text(L"ann").text(std::wstring(L"a\0b", 3)).i4(-1);
        Outcome opened;
        call(connection.get(), L"Open", open, opened);
        Outcome state;
        get(connection.get(), L"State", state);
        checkShown(L"fake State 0 before Open, 1 after",
                   describe(closed.value) + L", " + describe(state.value), L"I4 0, I4 1");
        checkResult(L"fake unknown member", idOf(connection.get(), L"Execute"), DISPID_UNKNOWN);
        // A put must name its value DISPID_PROPERTYPUT.
        VARIANT value = variantOf(1);
        DISPPARAMS unnamed{&value, nullptr, 1, 0};
        const HRESULT refused =
            connection->Invoke(idOf(connection.get(), L"Provider"), IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr);
        checkResult(L"fake refuses a put without its named argument", refused,
                    DISP_E_PARAMNOTFOUND);
    }
    checkLines(L"fake journal", fake.journal(),
               {
                   L"Connection#1 new",
                   L"Connection#1 put CommandTimeout(I4 20)",
                   L"Connection#1 get CommandTimeout()",
                   L"Connection#1 get State()",
                   L"Connection#1 call Open(BSTR \"\", BSTR \"ann\", BSTR \"a\\0b\", I4 -1)",
                   L"Connection#1 get State()",
                   L"Connection#1 lookup Execute !unknown",
                   L"Connection#1 put Provider(I4 1) !refused 0x80020004",
                   L"Connection#1 free",
               });
}

void checkFailures(FakeAdo& fake) {
    fake.reset();
    check(L"fake refuses an unknown member to fail",
          !fake.fail(L"Connection", L"Execute", E_FAIL, L"x"), L"refused", L"accepted");
    const ComPtr<IDispatch> connection = createAdo(fake_ado::Kind::Connection);
    const struct {
        const wchar_t* name;
        const wchar_t* member;
        HRESULT code;
        const wchar_t* description;
        HRESULT status;
    } cases[] = {
        {L"fake fails with an exception", L"Open", static_cast<HRESULT>(0x80004005),
         L"Data source name not found", DISP_E_EXCEPTION},
        {L"fake fails with a plain result", L"BeginTrans", static_cast<HRESULT>(0x800A0CB3),
         nullptr, static_cast<HRESULT>(0x800A0CB3)},
    };
    for (const auto& test : cases) {
        fake.fail(L"connection", test.member, test.code, test.description);
        Arguments none;
        Outcome outcome;
        call(connection.get(), test.member, none, outcome);
        if (test.description == nullptr)
            checkResult(test.name, outcome.status, test.status);
        else
            comkit::testing::checkRaised(test.name, outcome, test.code, test.description,
                                         L"ADODB.Connection");
    }
}

void checkAnswers(FakeAdo& fake) {
    fake.reset();
    const ComPtr<IDispatch> recordset = createAdo(fake_ado::Kind::Recordset);
    fake.answerState(L"Recordset", 9);
    fake.answerSupports(false);
    Outcome state;
    get(recordset.get(), L"State", state);
    Arguments cursor;
    cursor.i4(2);
    Outcome supports;
    call(recordset.get(), L"Supports", cursor, supports);
    checkShown(L"fake answers State and Supports as told",
               describe(state.value) + L", " + describe(supports.value), L"I4 9, BOOL false");

    const ComPtr<IDispatch> command = createAdo(fake_ado::Kind::Command);
    Arguments execute;
    execute.omitted().omitted().i4(-1);
    Outcome unconnected;
    call(command.get(), L"Execute", execute, unconnected);
    check(L"fake Execute with no connection fails as ADO does",
          unconnected.status == DISP_E_EXCEPTION &&
              unconnected.exception.scode == static_cast<SCODE>(0x800A0E7D),
          hex(DISP_E_EXCEPTION) + L" scode 0x800A0E7D", summary(unconnected));
    const ComPtr<IDispatch> connection = createAdo(fake_ado::Kind::Connection);
    Arguments active;
    active.object(connection.get());
    Outcome set;
    put(command.get(), L"ActiveConnection", active, set);
    {
        Outcome rows;
        call(command.get(), L"Execute", execute, rows);
        checkShown(L"fake Execute returns a recordset",
                   describe(rows.value) + L", " + std::to_wstring(fake.liveObjects(L"Recordset")) +
                       L" recordsets alive",
                   L"DISPATCH, 2 recordsets alive");
    }
    checkNumber(L"fake counts live objects", fake.liveObjects(L"Recordset"), 1);
    checkLines(L"fake journals an omitted argument and the returned recordset", fake.journal(),
               {
                   L"Recordset#1 new",
                   L"Recordset#1 get State()",
                   L"Recordset#1 call Supports(I4 2)",
                   L"Command#1 new",
                   L"Command#1 call Execute(missing, missing, I4 -1)",
                   L"Connection#1 new",
                   L"Command#1 put ActiveConnection(DISPATCH Connection#1)",
                   L"Command#1 call Execute(missing, missing, I4 -1)",
                   L"Recordset#2 new",
                   L"Recordset#2 free",
               });
}

} // namespace

void checkFakeAdo(FakeAdo& fake) {
    checkIdentity();
    checkJournal(fake);
    checkFailures(fake);
    checkAnswers(fake);
    // Leaves the method tests a fake without this check's journal lines.
    fake.reset();
}

} // namespace ado_client
