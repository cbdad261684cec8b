// The four entry points of the in-process server. There is no DllMain of our
// own: loading the DLL runs no code of the component.
#include <initguid.h>

#include "registration.h"
#include "server_exports.h"
#include "tessel_object.h"

namespace {

comkit::ServerIdentity identity() {
    return {CLSID_clsTessel, L"Tessel.clsTessel", L"Tessel.clsTessel", L"Apartment"};
}

} // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    return comkit::getClassObject<tessel::com::TesselObject>(classId, CLSID_clsTessel, iid, object);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return comkit::canUnloadNowResult();
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return comkit::registerServer(identity());
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return comkit::unregisterServer(identity());
}
}
