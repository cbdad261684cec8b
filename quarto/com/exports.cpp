// The four entry points of the in-process server. There is no DllMain of our
// own: loading the DLL runs no code of the component.
#include <initguid.h>

#include "database_object.h"
#include "registration.h"
#include "server_exports.h"

namespace {

comkit::ServerIdentity identity() {
    return {CLSID_clsDatabase, L"Quarto.clsDatabase", L"Quarto.clsDatabase", L"Apartment"};
}

} // namespace

extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    return comkit::getClassObject<quarto::com::DatabaseObject>(classId, CLSID_clsDatabase, iid,
                                                               object);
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
