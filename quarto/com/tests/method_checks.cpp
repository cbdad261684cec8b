#include "quarto_checks.h"
#include "scripted_connection.h"

#include <oleauto.h>

namespace quarto::testing {
namespace {

using comkit::ComPtr;

constexpr wchar_t kNotSet[] = L"Object variable or With block variable not set";

// One CreateRecordset(rsName, 3, 1, "SELECT 1") call with `stored` (or
// nothing) in cnnDatabase, and rsName passed by reference to a variable that
// holds a reference to an object of the caller's, as a VB client's would.
struct RecordsetCall {
    // A new object starts with one reference and rsName adds a second, so a count of 2 in
    // untouched() means that the call neither released nor kept the caller's object.
    ComPtr<ScriptedConnection> sentinel = ScriptedConnection::create(0);
    ComPtr<IDispatch> rsName = ComPtr<IDispatch>::retain(sentinel.get());
    CallResult result;

    RecordsetCall(IDispatch* database, IDispatch* stored) : database_(database) {
        storeConnection(database, stored);
        Arguments arguments;
        arguments.values.push_back(referenceTo(rsName.addressOf()));
        arguments.i4(3).i4(1).text(L"SELECT 1");
        call(database, L"CreateRecordset", arguments, result);
        arguments.values[0].vt = VT_EMPTY; // the reference is not the list's to clear
    }
    RecordsetCall(const RecordsetCall&) = delete;
    RecordsetCall& operator=(const RecordsetCall&) = delete;
    ~RecordsetCall() { storeConnection(database_, nullptr); }

    // What rsName holds and how many hold the caller's object: untouched is
    // the caller's object, held by the caller alone.
    std::wstring rsNameState() {
        return comkit::testing::describe(rsName.get()) + L", " +
               std::to_wstring(sentinel->references()) + L" references";
    }
    std::wstring untouched() {
        return comkit::testing::describe(sentinel.get()) + L", 2 references";
    }

private:
    // Borrowed without a reference; the database must outlive this object because the destructor
    // still calls it.
    IDispatch* database_;
};

std::wstring joined(const std::vector<std::wstring>& calls) {
    std::wstring text;
    for (const auto& each : calls)
        text += (text.empty() ? L"" : L", ") + each;
    return text;
}

// These checks pass 0 as nDatabaseType for a call in a transaction; the recorded BeginTrans in the
// rollback checks confirms that path.
void executeCmd(IDispatch* database, short nDatabaseType, CallResult& result) {
    Arguments arguments;
    arguments.text(L"UPDATE book SET title = 'Kim'").i2(nDatabaseType);
    call(database, L"ExecuteCmd", arguments, result);
}

// With nothing stored, CreateRecordset takes its error path and ExecuteCmd in
// a transaction fails on its rollback, without a message.
void checkNoConnection(IDispatch* database, MessageCapture& capture) {
    {
        RecordsetCall created(database, nullptr);
        checkReturned("CreateRecordset with no connection: error 91 as a Long", created.result,
                      variantOf(91));
        checkShown("CreateRecordset with no connection: number and description shown",
                   takeMessages(capture), plainMessage(std::wstring(L"91\r\n") + kNotSet));
        checkShown("CreateRecordset with no connection: rsName untouched", created.rsNameState(),
                   created.untouched());
    }

    CallResult executed;
    executeCmd(database, 0, executed);
    checkRaised(
        "ExecuteCmd in a transaction with no connection: the rollback's error reaches the caller",
        executed, static_cast<HRESULT>(0x800A005B), kNotSet, L"Quarto.clsDatabase");
    checkShown("ExecuteCmd in a transaction with no connection: no message", takeMessages(capture),
               L"");
}

// The error a connection raises reaches the message and the result with its
// own number: the exception's scode, or its wCode when the scode is 0.
void checkErrorNumbers(IDispatch* database, MessageCapture& capture) {
    const struct {
        const char* name;
        RaisedError error;
        long number;
    } rows[] = {
        {"scode",
         {static_cast<SCODE>(0x800A0BB9), 0, L"Arguments are of the wrong type."},
         static_cast<long>(0x800A0BB9)},
        {"wCode", {0, 3709, L"The connection cannot be used."}, 3709},
    };
    for (const auto& row : rows) {
        const auto connection = ScriptedConnection::create(1);
        connection->failures[L"State"] = row.error;
        {
            RecordsetCall created(database, connection.get());
            const CallResult& result = created.result;
            const std::string name =
                std::string("CreateRecordset, State fails with an ") + row.name + ": ";
            checkReturned(name + "the number as a Long", result, variantOf(row.number));
            checkShown(name + "number, line break, description", takeMessages(capture),
                       plainMessage(std::to_wstring(row.number) + L"\r\n" + row.error.description));
            checkShown(name + "read from the stored connection, rsName untouched",
                       joined(connection->calls) + L"; " + created.rsNameState(),
                       L"get State; " + created.untouched());
        }
    }
}

// A stored connection that is not open: -1 as an Integer, rsName untouched.
void checkClosedConnection(IDispatch* database, MessageCapture& capture) {
    const auto connection = ScriptedConnection::create(0);
    {
        RecordsetCall created(database, connection.get());
        checkReturned("CreateRecordset on a closed connection: -1 as an Integer", created.result,
                      variantOf(short{-1}));
        checkShown("CreateRecordset on a closed connection: rsName untouched, nothing shown",
                   created.rsNameState() + L"; " + takeMessages(capture),
                   created.untouched() + L"; ");
        checkShown("CreateRecordset reads State of the connection the client stored",
                   joined(connection->calls), L"get State");
    }
}

// On an open connection the new recordset goes to rsName at once, whatever the
// data-access platform does with it afterwards; the caller's old one is released.
void checkRecordsetWrittenThrough(IDispatch* database, MessageCapture& capture) {
    const auto connection = ScriptedConnection::create(1);
    {
        RecordsetCall created(database, connection.get());
        const bool replaced = created.rsName && created.rsName.get() != created.sentinel.get();
        checkShown(
            "CreateRecordset writes the new recordset through to rsName, releasing the old one",
            hex(created.result.status) + (replaced ? L", a new recordset, " : L", not new, ") +
                std::to_wstring(created.sentinel->references()) + L" reference",
            hex(S_OK) + L", a new recordset, 1 reference");
    }
    capture.clear();
}

// A rollback that fails ends the call with its own error and no message.
void checkFailingRollback(IDispatch* database, MessageCapture& capture) {
    const struct {
        const char* name;
        RaisedError rollback;
        HRESULT expected;
    } rows[] = {
        {"scode",
         {static_cast<SCODE>(0x800A0E78), 0,
          L"Operation is not allowed when the object is closed."},
         static_cast<HRESULT>(0x800A0E78)},
        {"wCode", {0, 3251, L"Operation is not supported."}, static_cast<HRESULT>(0x800A0CB3)},
    };
    for (const auto& row : rows) {
        const auto connection = ScriptedConnection::create(1);
        connection->failures[L"BeginTrans"] = {0, 3251, L"No transactions."};
        connection->failures[L"RollbackTrans"] = row.rollback;
        storeConnection(database, connection.get());
        CallResult result;
        executeCmd(database, 0, result);
        checkRaised(std::string("ExecuteCmd, BeginTrans and RollbackTrans fail (") + row.name +
                        "): the rollback's error reaches the caller",
                    result, row.expected, row.rollback.description, L"Quarto.clsDatabase");
        checkShown(std::string("ExecuteCmd, BeginTrans and RollbackTrans fail (") + row.name +
                       "): no message",
                   joined(connection->calls) + L"; " + takeMessages(capture),
                   L"BeginTrans, RollbackTrans; ");
        storeConnection(database, nullptr);
    }

    // Early-bound: the failure result and the thread's error info.
    ComPtr<_clsDatabase> early;
    database->QueryInterface(IID__clsDatabase, early.putVoid());
    const auto connection = ScriptedConnection::create(1);
    connection->failures[L"BeginTrans"] = {0, 3251, L"No transactions."};
    connection->failures[L"RollbackTrans"] = rows[0].rollback;
    early->putref_cnnDatabase(reinterpret_cast<_Connection*>(connection.get()));
    BSTR sql = SysAllocString(L"UPDATE book SET title = 'Kim'");
    short inTransaction = 0;
    LONG result = -1;
    SetErrorInfo(0, nullptr);
    const HRESULT status = early->ExecuteCmd(&sql, &inTransaction, &result);
    ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    if (GetErrorInfo(0, info.put()) == S_OK && info)
        info->GetDescription(&description);
    checkShown("early ExecuteCmd: failing rollback as the result with error info",
               hex(status) + L" " + quoted(textOf(description)),
               hex(rows[0].expected) + L" " + quoted(rows[0].rollback.description));
    checkShown("early ExecuteCmd: strSQL and nDatabaseType untouched",
               quoted(textOf(sql)) + L" " + std::to_wstring(inTransaction),
               L"\"UPDATE book SET title = 'Kim'\" 0");
    SysFreeString(description);
    SysFreeString(sql);
    early->putref_cnnDatabase(nullptr);
    capture.clear();
}

} // namespace

void checkMethods(IDispatch* database, MessageCapture& capture) {
    checkNoConnection(database, capture);
    checkErrorNumbers(database, capture);
    checkClosedConnection(database, capture);
    checkRecordsetWrittenThrough(database, capture);
    checkFailingRollback(database, capture);
}

} // namespace quarto::testing
