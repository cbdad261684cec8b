#pragma once

#include "com_ptr.h"

#include <windows.h>

#include <map>
#include <oaidl.h>
#include <string>
#include <vector>

namespace quarto::testing {

// What a member raises: DISP_E_EXCEPTION with this EXCEPINFO.
struct RaisedError {
    SCODE scode = 0;
    WORD wCode = 0;
    std::wstring description;
};

// A connection the client stores in cnnDatabase: answers State, BeginTrans,
// CommitTrans and RollbackTrans by name, records each call, and raises the
// error set for a member. Counted like any automation object.
// COM interfaces have no virtual destructor by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ScriptedConnection final : public IDispatch {
public:
    static comkit::ComPtr<ScriptedConnection> create(long state);

    std::vector<std::wstring> calls;
    std::map<std::wstring, RaisedError> failures;
    long state;

    // References held: AddRef then Release, without changing anything.
    ULONG references();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

private:
    explicit ScriptedConnection(long initialState) : state(initialState) {}
    ~ScriptedConnection() = default;
    LONG references_ = 1;
};
#pragma GCC diagnostic pop

} // namespace quarto::testing
