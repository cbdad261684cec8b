/*
 * Checks the COM surface of the Quarto database object: dispatch ids, type library records, and
 * cnnDatabase both late-bound and early-bound. checkFrame runs the groups on one shared object,
 * and each group that stores a connection clears it again, because the late-bound group expects to
 * find cnnDatabase empty. Ownership is proved by counting the references on a ScriptedConnection.
 * checkUnload stands apart and takes no database, only a probe to run on an object it is handed.
 */
#include "quarto_checks.h"
#include "scripted_connection.h"

#include <cstdio>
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

// Positions and signatures as the registered type library records them, and
// calls at those positions.
void checkFunctionTable(IDispatch* database) {
    // Without a loaded type library there is nothing to compare, so the rest of this function, the
    // calls through the table included, is skipped.
    const comkit::testing::FunctionTable table(LIBID_Quarto, IID__clsDatabase);
    if (!table.loaded())
        return;
    comkit::testing::checkInterfaceFlags(table);
    // oVft is a byte offset, not an index, so slot numbers are multiplied by the pointer size:
    // slot 7 is offset 28 with 4-byte pointers and 56 with 8-byte ones.
    const SHORT slot = sizeof(void*);
    FUNCDESC* getter = table.find(L"cnnDatabase", INVOKE_PROPERTYGET);
    FUNCDESC* setter = table.find(L"cnnDatabase", INVOKE_PROPERTYPUTREF);
    // IUnknown and IDispatch fill slots 0 to 6, which makes 7 the first slot of the interface's
    // own members.
    check("cnnDatabase getter at slot 7", getter && getter->oVft == 7 * slot &&
                                              getter->memid == 0x40030000 &&
                                              table.signature(getter) == L" -> _Connection*");
    check("cnnDatabase putref setter at slot 9",
          setter && setter->oVft == 9 * slot && setter->memid == 0x40030000 &&
              table.signature(setter) == L"[in] _Connection*",
          setter ? table.signature(setter) : L"");
    // The getter has slot 7 and the putref setter slot 9. The library must describe no let, which
    // fits the refusal of assignment by value in the late-bound checks.
    check("no cnnDatabase let in the type library",
          table.find(L"cnnDatabase", INVOKE_PROPERTYPUT) == nullptr);

    // The row order is part of the check: row i must sit at slot 10 + i with id 0x60030000 + i.
    // ExecuteCmd, row 2, is expected at slot 12 with id 0x60030002. A row inserted or moved shifts
    // the expectation for those after it.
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
        FUNCDESC* method = table.find(methods[i].name, INVOKE_FUNC);
        char name[80];
        std::snprintf(name, sizeof name, "%ls at slot %zu", methods[i].name, 10 + i);
        // A method that is not found gives an empty signature, so the check fails with an empty
        // detail instead of reading through null.
        const std::wstring signature = method ? table.signature(method) : L"";
        check(name,
              method && method->oVft == static_cast<SHORT>((10 + i) * slot) &&
                  method->memid == static_cast<MEMBERID>(0x60030000 + i) &&
                  signature == methods[i].signature,
              signature);
    }

    // Calls at the recorded offsets reach the members they describe.
    const auto connection = ScriptedConnection::create(1);
    ComPtr<IDispatch> back;
    VARIANT in;
    // The variant borrows the pointer without adding a reference, and nothing here clears it, so
    // the count stays with the connection's ComPtr.
    in.vt = VT_DISPATCH;
    in.pdispVal = connection.get();
    VARIANT out;
    out.vt = VT_BYREF | VT_DISPATCH;
    // The getter's out parameter is the address of the pointer inside back, so the reference it
    // returns is owned and later released by back.
    out.ppdispVal = back.put();
    using comkit::testing::FunctionTable;
    // The null tests come first, so a member missing from the library fails the check below rather
    // than being called.
    const bool set = setter && FunctionTable::callAt(database, setter, {in}) == S_OK;
    const bool got = getter && FunctionTable::callAt(database, getter, {out}) == S_OK;
    check("DispCallFunc cnnDatabase putref then get", set && got && back.get() == connection.get());
    // Empties cnnDatabase again; otherwise the database would keep this connection and the
    // late-bound check that it starts empty would fail.
    in.pdispVal = nullptr;
    if (setter)
        FunctionTable::callAt(database, setter, {in});

    BSTR dsn = SysAllocString(L"Books");
    BSTR file = SysAllocString(L"b.mdb");
    BSTR folder = SysAllocString(L"C:\\");
    short driver = 17;
    // Starts at -1 so that the 0 expected below can only have been written by the call.
    LONG result = -1;
    // Wraps an address as a by-reference argument; the variable behind it stays the caller's to
    // free.
    auto reference = [](VARTYPE type, void* pointer) {
        VARIANT argument;
        argument.vt = VT_BYREF | type;
        argument.byref = pointer;
        return argument;
    };
    FUNCDESC* createDsn = table.find(L"CreateDSN", INVOKE_FUNC);
    // A null BSTR pointer stands for each of the two optional parameters, strUName and strPWD.
    const VARIANT none = reference(VT_BSTR, nullptr);
    // The seventh argument is the address for the return value: the signature's "-> long" is a
    // trailing out parameter at the binary level, while the function itself returns an HRESULT.
    check("DispCallFunc CreateDSN, no such driver",
          createDsn &&
              FunctionTable::callAt(database, createDsn,
                                    {reference(VT_BSTR, &dsn), reference(VT_I2, &driver),
                                     reference(VT_BSTR, &file), reference(VT_BSTR, &folder), none,
                                     none, reference(VT_I4, &result)}) == S_OK &&
              result == 0);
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
        check("late cnnDatabase starts empty",
              result.status == S_OK && result.value.vt == VT_DISPATCH &&
                  result.value.pdispVal == nullptr,
              hex(result.status) + L" vt " + std::to_wstring(result.value.vt));
    }
    const auto connection = ScriptedConnection::create(1);
    const HRESULT stored = storeConnection(database, connection.get());
    check("late cnnDatabase set by reference", stored == S_OK, hex(stored));
    {
        // The value read back carries a reference of its own, so it is confined to this block and
        // gone before the count is taken below.
        Arguments none;
        CallResult result;
        call(database, L"cnnDatabase", none, result, DISPATCH_PROPERTYGET);
        check("late cnnDatabase reads back the stored object",
              result.status == S_OK && result.value.vt == VT_DISPATCH &&
                  result.value.pdispVal == connection.get());
    }
    // Only the flag differs from the store that succeeded above, so a failure here is due to
    // assignment by value and not to the object.
    const HRESULT assigned = storeConnection(database, connection.get(), DISPATCH_PROPERTYPUT);
    check("late cnnDatabase refuses assignment by value", FAILED(assigned), hex(assigned));
    // After this only the local ComPtr holds the connection, hence a count of 1; a reference
    // leaked by the store, the read or the refused assignment would show as 2 or more.
    const HRESULT cleared = storeConnection(database, nullptr);
    check("late cnnDatabase set to Nothing releases the old one",
          cleared == S_OK && connection->references() == 1);
}

// Makes the same demands through the vtable, where reference mistakes are not hidden behind
// Invoke.
void checkEarlyBoundConnection(IDispatch* database) {
    ComPtr<_clsDatabase> early;
    database->QueryInterface(IID__clsDatabase, early.putVoid());
    check("dual interface answers", static_cast<bool>(early));
    if (!early)
        return;
    const auto first = ScriptedConnection::create(1);
    const auto second = ScriptedConnection::create(1);
    // ScriptedConnection implements just the IUnknown and IDispatch slots. The cast pointer may be
    // stored, counted and invoked by name, but no method of _Connection's own may be called
    // through it.
    auto* firstConnection = reinterpret_cast<_Connection*>(first.get());
    auto* secondConnection = reinterpret_cast<_Connection*>(second.get());
    {
        // back holds a further reference to the first connection, so it must end before the counts
        // below are compared.
        ComPtr<_Connection> back;
        const bool stored = early->putref_cnnDatabase(firstConnection) == S_OK &&
                            early->get_cnnDatabase(back.put()) == S_OK &&
                            back.get() == firstConnection;
        check("early cnnDatabase putref then get", stored);
    }
    early->putref_cnnDatabase(secondConnection);
    // The first connection is back to its local holder alone, while the second has two: the local
    // one and the database.
    check("early putref releases the previous connection",
          first->references() == 1 && second->references() == 2);
    check("the undescribed slot refuses", early->cnnDatabaseSlot(nullptr) == E_NOTIMPL);
    // Drops the shared database's hold on the second connection, so that the final count of 1
    // depends on the other object alone.
    early->putref_cnnDatabase(nullptr);

    // The object's end releases the connection it holds.
    ComPtr<_clsDatabase> other;
    CoCreateInstance(CLSID_clsDatabase, nullptr, CLSCTX_INPROC_SERVER, IID__clsDatabase,
                     other.putVoid());
    other->putref_cnnDatabase(secondConnection);
    other.reset();
    check("releasing the object releases its connection", second->references() == 1);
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
