#include "database_object.h"

#include "ado_objects.h"
#include "automation_string.h"
#include "error_info.h"

namespace quarto::com {
namespace {

constexpr wchar_t kSource[] = L"Quarto.clsDatabase";

// Runs one member body: an error that escapes the core (the failing rollback
// of ExecuteCmd) becomes a failure result with error info.
template <class Body> HRESULT guarded(Body&& body) {
    return comkit::runMember(IID__clsDatabase, kSource, body);
}

std::u16string text(BSTR* value) {
    return std::u16string(comkit::textOf(*value));
}

// An omitted optional text is the empty string.
std::u16string optionalText(BSTR* value) {
    return value == nullptr ? std::u16string() : text(value);
}

// `object` as the ADO interface the member's type names, with a reference for
// the caller. An object that does not answer for it goes over as it is: the
// type library describes no member beyond IDispatch.
template <class Interface> Interface* handOver(IDispatch* object, REFIID iid) {
    if (object == nullptr)
        return nullptr;
    Interface* answered = nullptr;
    if (SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&answered))))
        return answered;
    object->AddRef();
    return static_cast<Interface*>(object);
}

// The caller's rsName receives the recordset the core stored in it, if any.
void writeThrough(_Recordset** rsName, const std::shared_ptr<Recordset>& recordset) {
    IDispatch* stored = dispatchOf(recordset);
    if (stored == *rsName)
        return;
    _Recordset* previous = *rsName;
    *rsName = handOver<_Recordset>(stored, IID__Recordset);
    if (previous)
        previous->Release();
}

void deliver(const Variant& value, VARIANT* result) {
    if (const auto* small = std::get_if<std::int16_t>(&value)) {
        result->vt = VT_I2;
        result->iVal = *small;
    } else {
        result->vt = VT_I4;
        result->lVal = std::get<std::int32_t>(value);
    }
}

} // namespace

STDMETHODIMP DatabaseObject::get_cnnDatabase(_Connection** cnnDatabase) {
    if (cnnDatabase == nullptr)
        return E_POINTER;
    *cnnDatabase = nullptr;
    return guarded([&] {
        *cnnDatabase = handOver<_Connection>(dispatchOf(database_.cnnDatabase()), IID__Connection);
    });
}

// The slot no type library describes: nothing reaches it, so it refuses.
STDMETHODIMP DatabaseObject::cnnDatabaseSlot(_Connection*) {
    return E_NOTIMPL;
}

STDMETHODIMP DatabaseObject::putref_cnnDatabase(_Connection* cnnDatabase) {
    return guarded([&] { database_.setCnnDatabase(wrapConnection(cnnDatabase)); });
}

STDMETHODIMP DatabaseObject::ConnectToDatabase(BSTR* strDSN, BSTR* strUName, BSTR* strUPass,
                                               LONG* result) {
    if (strDSN == nullptr || result == nullptr)
        return E_POINTER;
    return guarded([&] {
        *result = database_.ConnectToDatabase(text(strDSN), optionalText(strUName),
                                              optionalText(strUPass));
    });
}

STDMETHODIMP DatabaseObject::CreateRecordset(_Recordset** rsName, LockTypeEnum* LockType,
                                             CursorTypeEnum* CursorType, BSTR* strSource,
                                             VARIANT* result) {
    if (rsName == nullptr || LockType == nullptr || CursorType == nullptr || strSource == nullptr ||
        result == nullptr)
        return E_POINTER;
    VariantInit(result);
    return guarded([&] {
        std::shared_ptr<Recordset> recordset = wrapRecordset(*rsName);
        Variant outcome;
        try {
            outcome = database_.CreateRecordset(recordset, *LockType, *CursorType, text(strSource));
        } catch (...) {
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
    return guarded([&] { *result = database_.ExecuteCmd(text(strSQL), *nDatabaseType); });
}

STDMETHODIMP DatabaseObject::CreateDSN(BSTR* strDSN, short* intDriverNumber,
                                       BSTR* strDatabaseFileName, BSTR* strAppPath, BSTR* strUName,
                                       BSTR* strPWD, LONG* result) {
    if (strDSN == nullptr || intDriverNumber == nullptr || strDatabaseFileName == nullptr ||
        strAppPath == nullptr || result == nullptr)
        return E_POINTER;
    return guarded([&] {
        *result =
            database_.CreateDSN(text(strDSN), *intDriverNumber, text(strDatabaseFileName),
                                text(strAppPath), optionalText(strUName), optionalText(strPWD));
    });
}

} // namespace quarto::com
