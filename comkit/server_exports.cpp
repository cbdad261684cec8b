// The four entry points of an in-process server of the suite, built into each
// server's DLL over the class its exports.cpp names. There is no DllMain of
// our own: loading the DLL runs no code of the component.
#include "server_exports.h"

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    const comkit::ServedClass& served = comkit::servedClass();
    if (classId != served.identity.classId)
        return CLASS_E_CLASSNOTAVAILABLE;
    return served.factory().QueryInterface(iid, object);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return comkit::canUnloadNow() ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return comkit::registerServer(comkit::servedClass().identity);
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return comkit::unregisterServer(comkit::servedClass().identity);
}
}
