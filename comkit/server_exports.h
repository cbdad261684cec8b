#pragma once

#include "class_factory.h"
#include "module.h"

#include <windows.h>

namespace comkit {

// The bodies of DllGetClassObject and DllCanUnloadNow for a server with one
// creatable class, `Object`, known by `served`.
template <class Object>
HRESULT getClassObject(REFCLSID requested, REFCLSID served, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (requested != served)
        return CLASS_E_CLASSNOTAVAILABLE;
    return ClassFactory<Object>::instance().QueryInterface(iid, object);
}

inline HRESULT canUnloadNowResult() {
    return canUnloadNow() ? S_OK : S_FALSE;
}

} // namespace comkit
