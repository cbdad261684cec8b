// The four entry points of the in-process server. There is no DllMain of our
// own: loading the DLL runs no code of the component.
#include <initguid.h>

#include "class_factory.h"
#include "module.h"
#include "registration.h"
#include "tessel_object.h"

namespace {

comkit::ServerIdentity identity() {
    return {CLSID_clsTessel, L"Tessel.clsTessel", L"Tessel.clsTessel", L"Apartment"};
}

} // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (classId != CLSID_clsTessel)
        return CLASS_E_CLASSNOTAVAILABLE;
    return comkit::ClassFactory<tessel::com::TesselObject>::instance().QueryInterface(iid, object);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return comkit::canUnloadNow() ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return comkit::registerServer(identity());
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return comkit::unregisterServer(identity());
}
}
