#pragma once

#include "automation_string.h"
#include "com_ptr.h"
#include "error_info.h"
#include "module.h"
#include "omitted_arguments.h"
#include "type_library.h"

#include <windows.h>

#include <oaidl.h>

namespace comkit {

// IUnknown, a type-library-driven IDispatch and ISupportErrorInfo for a dual
// interface `Interface`. The derived class implements the interface's own
// members, through run and returnText where a member can fail; the object
// counts towards DllCanUnloadNow while it lives.
// COM interfaces have no virtual destructor by design: objects die through
// Release, never through delete on an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Interface> class AutomationObject : public Interface, public ISupportErrorInfo {
public:
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
        } else if (iid == IID_ISupportErrorInfo) {
            *object = static_cast<ISupportErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count == nullptr)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (info == nullptr)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        return typeInfoOf(__uuidof(Interface), info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        ITypeInfo* info = typeInfo();
        if (info == nullptr)
            return E_UNEXPECTED;
        return DispGetIDsOfNames(info, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override {
        ITypeInfo* info = typeInfo();
        if (info == nullptr)
            return E_UNEXPECTED;
        OmittedArguments arguments(optionalTexts(info), id, flags, params);
        return info->Invoke(static_cast<Interface*>(this), id, flags, arguments.params(), result,
                            exception, argumentError);
    }

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
        return iid == __uuidof(Interface) ? S_OK : S_FALSE;
    }

protected:
    // `errorSource` names the object in the error info of its failing members.
    explicit AutomationObject(const wchar_t* errorSource) : errorSource_(errorSource) {
        objectCreated();
    }
    virtual ~AutomationObject() { objectDestroyed(); }

    // Runs one member body: an AutomationError or running out of memory becomes
    // the member's failure result with error info.
    template <class Body> HRESULT run(Body&& body) {
        return runMember(__uuidof(Interface), errorSource_, body);
    }

    // A member whose value is text: what `produce` gives, handed to the caller
    // as a new automation string.
    template <class Produce> HRESULT returnText(BSTR* result, Produce&& produce) {
        if (result == nullptr)
            return E_POINTER;
        *result = nullptr;
        HRESULT delivered = S_OK;
        const HRESULT status = run([&] {
            *result = allocateString(produce());
            delivered = *result == nullptr ? E_OUTOFMEMORY : S_OK;
        });
        return FAILED(status) ? status : delivered;
    }

private:
    // One table per interface, read at the first call.
    static const OptionalTexts& optionalTexts(ITypeInfo* info) {
        static const OptionalTexts texts(info);
        return texts;
    }

    ITypeInfo* typeInfo() {
        if (!typeInfo_)
            typeInfoOf(__uuidof(Interface), typeInfo_.put());
        return typeInfo_.get();
    }

    const wchar_t* errorSource_;
    LONG references_ = 1;
    ComPtr<ITypeInfo> typeInfo_;
};

#pragma GCC diagnostic pop

} // namespace comkit
