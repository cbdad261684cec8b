#pragma once

#include "module.h"

#include <windows.h>

#include <new>
#include <unknwn.h>

namespace comkit {

// The class object of `Object`, which must start with one reference and derive
// from IUnknown. A process-wide instance: only locks keep the DLL loaded.
// COM interfaces have no virtual destructor by design: objects die through
// Release, never through delete on an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Object> class ClassFactory final : public IClassFactory {
public:
    static ClassFactory& instance() {
        static ClassFactory factory;
        return factory;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* created = new (std::nothrow) Object();
        if (created == nullptr)
            return E_OUTOFMEMORY;
        const HRESULT result = created->QueryInterface(iid, object);
        created->Release();
        return result;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lockServer(lock != FALSE);
        return S_OK;
    }

private:
    ClassFactory() = default;
};

#pragma GCC diagnostic pop

} // namespace comkit
