#pragma once

#include "com_ptr.h"
#include "module.h"
#include "omitted_arguments.h"
#include "type_library.h"

#include <windows.h>

#include <oaidl.h>

namespace comkit {

// IUnknown, a type-library-driven IDispatch and ISupportErrorInfo for a dual
// interface `Interface`. The derived class implements the interface's own
// members; the object counts towards DllCanUnloadNow while it lives.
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
    AutomationObject() { objectCreated(); }
    virtual ~AutomationObject() { objectDestroyed(); }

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

    LONG references_ = 1;
    ComPtr<ITypeInfo> typeInfo_;
};

#pragma GCC diagnostic pop

} // namespace comkit
