#pragma once

// One fake ADO object: IDispatch by name over the member table, journalling
// every call, failing the calls a test asked to fail.
#include "control.h"
#include "late_bound.h"
#include "members.h"

#include <map>
#include <string>

namespace fake_ado {

// COM interfaces have no virtual destructor by design; this class has one
// because it is deleted through itself in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FakeObject : public IDispatch {
public:
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

protected:
    explicit FakeObject(Kind kind);
    virtual ~FakeObject();

private:
    std::wstring name() const;
    bool refusesWithoutConnection(const Member& member) const;
    HRESULT perform(const Member& member, WORD flags, const DISPPARAMS& params, VARIANT* result);

    Kind kind_;
    int serial_;
    LONG references_ = 1;
    bool open_ = false;
    std::map<DISPID, comkit::Variant> values_;
};
#pragma GCC diagnostic pop

// The creatable class of `K`, for comkit's class factory.
template <Kind K> class FakeOf final : public FakeObject {
public:
    FakeOf() : FakeObject(K) {}
};

} // namespace fake_ado
