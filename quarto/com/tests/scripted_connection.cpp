/*
 * Stands in for a database connection by answering four member names through IDispatch.
 * GetIDsOfNames turns a name into an id and Invoke records the call, then raises the error
 * scripted for that name or succeeds. Tests set failures and state beforehand and read calls and
 * references() afterwards.
 */
#include "scripted_connection.h"

#include "quarto.h"

#include <array>

namespace quarto::testing {
namespace {

// A member's dispatch id is its index plus one, from State at 1 to RollbackTrans at 4. State must
// stay first, because Invoke treats id 1 as the property.
constexpr std::array<const wchar_t*, 4> kMembers = {L"State", L"BeginTrans", L"CommitTrans",
                                                    L"RollbackTrans"};

} // namespace

comkit::ComPtr<ScriptedConnection> ScriptedConnection::create(long state) {
    // The object is born with one reference, which the returned pointer takes over.
    return comkit::ComPtr<ScriptedConnection>(new ScriptedConnection(state));
}

// With 2 held, AddRef makes 3 and Release returns 2. The caller must hold a reference, or the
// Release would destroy the object.
ULONG ScriptedConnection::references() {
    AddRef();
    return Release();
}

STDMETHODIMP ScriptedConnection::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID__Connection) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ScriptedConnection::AddRef() {
    return InterlockedIncrement(&references_);
}

STDMETHODIMP_(ULONG) ScriptedConnection::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0)
        delete this;
    return left;
}

STDMETHODIMP ScriptedConnection::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

STDMETHODIMP ScriptedConnection::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    *info = nullptr;
    return DISP_E_BADINDEX;
}

STDMETHODIMP ScriptedConnection::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                               DISPID* ids) {
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // An unknown name makes the whole call fail, yet the remaining names are still resolved.
        ids[i] = DISPID_UNKNOWN;
        for (std::size_t member = 0; member < kMembers.size(); ++member)
            if (lstrcmpiW(names[i], kMembers[member]) == 0)
                ids[i] = static_cast<DISPID>(member + 1);
        if (ids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

STDMETHODIMP ScriptedConnection::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                        VARIANT* result, EXCEPINFO* exception, UINT*) {
    if (id < 1 || id > static_cast<DISPID>(kMembers.size()))
        return DISP_E_MEMBERNOTFOUND;
    const std::wstring name = kMembers[static_cast<std::size_t>(id - 1)];
    // Recorded before the failure is looked up, so calls that raise an error are listed too. The
    // prefix is limited to State, since callers may set the property-get flag on method calls as
    // well.
    calls.push_back(((flags & DISPATCH_PROPERTYGET) && id == 1 ? L"get " : L"") + name);
    const auto failure = failures.find(name);
    if (failure != failures.end()) {
        if (exception != nullptr) {
            *exception = EXCEPINFO{};
            exception->scode = failure->second.scode;
            exception->wCode = failure->second.wCode;
            // The strings pass to the caller, who frees them.
            exception->bstrDescription = SysAllocString(failure->second.description.c_str());
            exception->bstrSource = SysAllocString(L"ScriptedConnection");
        }
        return DISP_E_EXCEPTION;
    }
    if (result != nullptr && id == 1) {
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = state;
    }
    return S_OK;
}

} // namespace quarto::testing
