#include "quarto_checks.h"
#include "scripted_connection.h"

#include <oleauto.h>

namespace quarto::testing {
namespace {

using comkit::ComPtr;

// Clients compiled against the type library call by these numbers without asking for the names, so
// a changed id breaks them even when every name still resolves. The methods count up from
// 0x60030000 in the order listed.
void checkDispatchIds(IDispatch* database) {
    comkit::testing::checkDispatchIds(database, {
                                                    {L"cnnDatabase", 0x40030000},
                                                    {L"ConnectToDatabase", 0x60030000},
                                                    {L"CreateRecordset", 0x60030001},
                                                    {L"ExecuteCmd", 0x60030002},
                                                    {L"CreateDSN", 0x60030003},
                                                });
}

// "slot 7, id 0x40030000:  -> _Connection*", or "absent".
std::wstring placeOf(const comkit::testing::FunctionTable& table, FUNCDESC* function) {
    if (function == nullptr)
        return L"absent";
    return L"slot " + std::to_wstring(function->oVft / static_cast<SHORT>(sizeof(void*))) +
           L", id " + hex(function->memid) + L": " + table.signature(function);
}

// Positions and signatures as the registered type library records them, and
// calls at those positions.
void checkFunctionTable(IDispatch* database) {
    const comkit::testing::FunctionTable table(LIBID_Quarto, IID__clsDatabase);
    if (!table.loaded())
        return;
    comkit::testing::checkInterfaceFlags(table);
    FUNCDESC* getter = table.find(L"cnnDatabase", INVOKE_PROPERTYGET);
    FUNCDESC* setter = table.find(L"cnnDatabase", INVOKE_PROPERTYPUTREF);
    checkShown("cnnDatabase getter at slot 7", placeOf(table, getter),
               L"slot 7, id 0x40030000:  -> _Connection*");
    checkShown("cnnDatabase putref setter at slot 9", placeOf(table, setter),
               L"slot 9, id 0x40030000: [in] _Connection*");
    checkShown("no cnnDatabase let in the type library",
               placeOf(table, table.find(L"cnnDatabase", INVOKE_PROPERTYPUT)), L"absent");

    const struct {
        const wchar_t* name;
        const wchar_t* signature;
    } methods[] = {
        {L"ConnectToDatabase", L"[in, out] BSTR* strDSN, [in, out, optional] BSTR* strUName, "
                               L"[in, out, optional] BSTR* strUPass -> long"},
        {L"CreateRecordset",
         L"[in, out] _Recordset** rsName, [in, out] LockTypeEnum* LockType, "
         L"[in, out] CursorTypeEnum* CursorType, [in, out] BSTR* strSource -> VARIANT"},
        {L"ExecuteCmd", L"[in, out] BSTR* strSQL, [in, out] short* nDatabaseType -> long"},
        {L"CreateDSN", L"[in, out] BSTR* strDSN, [in, out] short* intDriverNumber, "
                       L"[in, out] BSTR* strDatabaseFileName, [in, out] BSTR* strAppPath, "
                       L"[in, out, optional] BSTR* strUName, [in, out, optional] BSTR* strPWD "
                       L"-> long"},
    };
    for (std::size_t i = 0; i < std::size(methods); ++i) {
        const std::wstring slot = std::to_wstring(10 + i);
        checkShown(methods[i].name + (L" at slot " + slot),
                   placeOf(table, table.find(methods[i].name, INVOKE_FUNC)),
                   L"slot " + slot + L", id " + hex(static_cast<HRESULT>(0x60030000 + i)) + L": " +
                       methods[i].signature);
    }

    // Calls at the recorded offsets reach the members they describe.
    const auto connection = ScriptedConnection::create(1);
    ComPtr<IDispatch> back;
    using comkit::testing::FunctionTable;
    const HRESULT set =
        setter ? FunctionTable::callAt(database, setter, {variantOf(connection.get())}) : E_FAIL;
    const HRESULT got =
        getter ? FunctionTable::callAt(database, getter, {referenceTo(back.put())}) : E_FAIL;
    checkShown("DispCallFunc cnnDatabase putref then get",
               hex(set) + L" " + hex(got) + L" " + comkit::testing::describe(back.get()),
               hex(S_OK) + L" " + hex(S_OK) + L" " + comkit::testing::describe(connection.get()));
    if (setter)
        FunctionTable::callAt(database, setter, {variantOf(static_cast<IDispatch*>(nullptr))});

    BSTR dsn = SysAllocString(L"Books");
    BSTR file = SysAllocString(L"b.mdb");
    BSTR folder = SysAllocString(L"C:\\");
    short driver = 17;
    LONG result = -1;
    FUNCDESC* createDsn = table.find(L"CreateDSN", INVOKE_FUNC);
    const VARIANT none = referenceTo<BSTR>(nullptr);
    const HRESULT called =
        createDsn
            ? FunctionTable::callAt(database, createDsn,
                                    {referenceTo(&dsn), referenceTo(&driver), referenceTo(&file),
                                     referenceTo(&folder), none, none, referenceTo(&result)})
            : E_FAIL;
    checkShown("DispCallFunc CreateDSN, no such driver",
               hex(called) + L" " + std::to_wstring(result), hex(S_OK) + L" 0");
    SysFreeString(dsn);
    SysFreeString(file);
    SysFreeString(folder);
}

// cnnDatabase late-bound: starts empty, hands back what was stored, lets go
// of what it held.
void checkLateBoundConnection(IDispatch* database) {
    {
        Arguments none;
        CallResult result;
        call(database, L"cnnDatabase", none, result, DISPATCH_PROPERTYGET);
        checkReturned("late cnnDatabase starts empty", result,
                      variantOf(static_cast<IDispatch*>(nullptr)));
    }
    const auto connection = ScriptedConnection::create(1);
    checkResult("late cnnDatabase set by reference", storeConnection(database, connection.get()),
                S_OK);
    {
        Arguments none;
        CallResult result;
        call(database, L"cnnDatabase", none, result, DISPATCH_PROPERTYGET);
        checkReturned("late cnnDatabase reads back the stored object", result,
                      variantOf(connection.get()));
    }
    const HRESULT assigned = storeConnection(database, connection.get(), DISPATCH_PROPERTYPUT);
    check("late cnnDatabase refuses assignment by value", FAILED(assigned), L"a failure",
          hex(assigned));
    const HRESULT cleared = storeConnection(database, nullptr);
    checkShown("late cnnDatabase set to Nothing releases the old one",
               hex(cleared) + L", " + std::to_wstring(connection->references()) + L" reference",
               hex(S_OK) + L", 1 reference");
}

void checkEarlyBoundConnection(IDispatch* database) {
    ComPtr<_clsDatabase> early;
    database->QueryInterface(IID__clsDatabase, early.putVoid());
    check("dual interface answers", static_cast<bool>(early), L"_clsDatabase", L"none");
    if (!early)
        return;
    const auto first = ScriptedConnection::create(1);
    const auto second = ScriptedConnection::create(1);
    auto* firstConnection = reinterpret_cast<_Connection*>(first.get());
    auto* secondConnection = reinterpret_cast<_Connection*>(second.get());
    {
        ComPtr<_Connection> back;
        const HRESULT stored = early->putref_cnnDatabase(firstConnection);
        const HRESULT read = early->get_cnnDatabase(back.put());
        checkShown("early cnnDatabase putref then get",
                   hex(stored) + L" " + hex(read) + L" " + comkit::testing::describe(back.get()),
                   hex(S_OK) + L" " + hex(S_OK) + L" " +
                       comkit::testing::describe(firstConnection));
    }
    early->putref_cnnDatabase(secondConnection);
    checkShown("early putref releases the previous connection",
               std::to_wstring(first->references()) + L" and " +
                   std::to_wstring(second->references()) + L" references",
               L"1 and 2 references");
    checkResult("the undescribed slot refuses", early->cnnDatabaseSlot(nullptr), E_NOTIMPL);
    early->putref_cnnDatabase(nullptr);

    // The object's end releases the connection it holds.
    ComPtr<_clsDatabase> other;
    CoCreateInstance(CLSID_clsDatabase, nullptr, CLSCTX_INPROC_SERVER, IID__clsDatabase,
                     other.putVoid());
    other->putref_cnnDatabase(secondConnection);
    other.reset();
    checkNumber("releasing the object releases its connection", second->references(), 1);
}

} // namespace

// Returns just the status of the call, so that callers can expect a refusal as well as success. A
// null connection clears the property.
HRESULT storeConnection(IDispatch* database, IDispatch* connection, WORD flags) {
    Arguments stored;
    stored.object(connection);
    CallResult result;
    call(database, L"cnnDatabase", stored, result, flags);
    return result.status;
}

void checkFrame(IDispatch* database) {
    checkDispatchIds(database);
    comkit::testing::checkServerFile(L"Quarto.dll", L"Quarto");
    checkFunctionTable(database);
    checkLateBoundConnection(database);
    checkEarlyBoundConnection(database);
}

void checkUnload() {
    comkit::testing::checkUnload(
        L"Quarto.dll", CLSID_clsDatabase, IID__clsDatabase, [](IUnknown* object) {
            // The cast holds because the object is asked for as IID__clsDatabase. The probe makes
            // one real vtable call and expects a new object to hold no connection.
            _Connection* connection = nullptr;
            return static_cast<_clsDatabase*>(object)->get_cnnDatabase(&connection) == S_OK &&
                   connection == nullptr;
        });
}

} // namespace quarto::testing
