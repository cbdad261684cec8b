/*
 * Carries automation calls over to the portable core in database_ and brings its answers back. The
 * methods that write through a pointer or need its value first refuse null with E_POINTER, then
 * hand the rest to run as a lambda. Incoming ADO pointers are wrapped as core objects; on the way
 * out dispatchOf lends a pointer and handOver adds the reference the caller will own.
 */
#include "database_object.h"

#include "ado_objects.h"
#include "automation_string.h"
#include "variant.h"

namespace quarto::com {
namespace {

using comkit::textArgument;

// `object` as the ADO interface the member's type names, with a reference for
// the caller. An object that does not answer for it goes over as it is: the
// type library describes no member beyond IDispatch.
template <class Interface> Interface* handOver(IDispatch* object, REFIID iid) {
    if (object == nullptr)
        return nullptr;
    Interface* answered = nullptr;
    if (SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&answered))))
        return answered;
    // QueryInterface adds a reference when it succeeds; this path adds its own, so either way the
    // caller has exactly one to release.
    object->AddRef();
    return static_cast<Interface*>(object);
}

// The caller's rsName receives the recordset the core stored in it, if any.
void writeThrough(_Recordset** rsName, const std::shared_ptr<Recordset>& recordset) {
    IDispatch* stored = dispatchOf(recordset);
    // The same object is still there, so the caller's reference stands and no count changes.
    if (stored == *rsName)
        return;
    // The new pointer is stored before the old one is released, so *rsName never names an object
    // already given up.
    _Recordset* previous = *rsName;
    *rsName = handOver<_Recordset>(stored, IID__Recordset);
    if (previous)
        previous->Release();
}

// Keeps the integer type the core chose instead of widening the short, so the client can tell the
// two kinds of result apart.
void deliver(const Variant& value, VARIANT* result) {
    if (const auto* small = std::get_if<std::int16_t>(&value))
        *result = comkit::variantOf(*small);
    else
        *result = comkit::variantOf(std::get<std::int32_t>(value));
}

} // namespace

DatabaseObject::DatabaseObject() : AutomationObject(kProgId) {}

// The result is cleared before the work starts, so a failure leaves null and not a stray pointer.
STDMETHODIMP DatabaseObject::get_cnnDatabase(_Connection** cnnDatabase) {
    if (cnnDatabase == nullptr)
        return E_POINTER;
    *cnnDatabase = nullptr;
    return run([&] {
        *cnnDatabase = handOver<_Connection>(dispatchOf(database_.cnnDatabase()), IID__Connection);
    });
}

// The slot no type library describes: nothing reaches it, so it refuses.
STDMETHODIMP DatabaseObject::cnnDatabaseSlot(_Connection*) {
    return E_NOTIMPL;
}

// Null is let through without a test: it leaves the core with no connection.
STDMETHODIMP DatabaseObject::putref_cnnDatabase(_Connection* cnnDatabase) {
    return run([&] { database_.setCnnDatabase(wrapConnection(cnnDatabase)); });
}

STDMETHODIMP DatabaseObject::ConnectToDatabase(BSTR* strDSN, BSTR* strUName, BSTR* strUPass,
                                               LONG* result) {
    // The user name and password pointers are not tested here; they go to textArgument as they
    // come.
    if (strDSN == nullptr || result == nullptr)
        return E_POINTER;
    return run([&] {
        *result = database_.ConnectToDatabase(textArgument(strDSN), textArgument(strUName),
                                              textArgument(strUPass));
    });
}

STDMETHODIMP DatabaseObject::CreateRecordset(_Recordset** rsName, LockTypeEnum* LockType,
                                             CursorTypeEnum* CursorType, BSTR* strSource,
                                             VARIANT* result) {
    if (rsName == nullptr || LockType == nullptr || CursorType == nullptr || strSource == nullptr ||
        result == nullptr)
        return E_POINTER;
    // The caller's VARIANT may hold anything, so it is made empty first and is valid even if the
    // call fails.
    VariantInit(result);
    return run([&] {
        std::shared_ptr<Recordset> recordset = wrapRecordset(*rsName);
        Variant outcome;
        try {
            outcome = database_.CreateRecordset(recordset, *LockType, *CursorType,
                                                textArgument(strSource));
        } catch (...) {
            // The core may have replaced the recordset before it failed, so the caller's pointer
            // is updated on this path too before the error goes on to run.
            writeThrough(rsName, recordset);
            throw;
        }
        writeThrough(rsName, recordset);
        deliver(outcome, result);
    });
}

STDMETHODIMP DatabaseObject::ExecuteCmd(BSTR* strSQL, short* nDatabaseType, LONG* result) {
    if (strSQL == nullptr || nDatabaseType == nullptr || result == nullptr)
        return E_POINTER;
    return run([&] { *result = database_.ExecuteCmd(textArgument(strSQL), *nDatabaseType); });
}

STDMETHODIMP DatabaseObject::CreateDSN(BSTR* strDSN, short* intDriverNumber,
                                       BSTR* strDatabaseFileName, BSTR* strAppPath, BSTR* strUName,
                                       BSTR* strPWD, LONG* result) {
    if (strDSN == nullptr || intDriverNumber == nullptr || strDatabaseFileName == nullptr ||
        strAppPath == nullptr || result == nullptr)
        return E_POINTER;
    return run([&] {
        *result = database_.CreateDSN(textArgument(strDSN), *intDriverNumber,
                                      textArgument(strDatabaseFileName), textArgument(strAppPath),
                                      textArgument(strUName), textArgument(strPWD));
    });
}

} // namespace quarto::com
