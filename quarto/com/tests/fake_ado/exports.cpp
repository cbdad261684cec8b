// The in-process server entry points of the fake ADO. Registration writes
// ADO's class and programmatic identifiers over whatever the prefix holds
// for them (Wine's own ADO), and unregistration removes those keys whole.
#include "class_factory.h"
#include "fake_object.h"
#include "module.h"
#include "registration.h"

namespace {

using fake_ado::FakeOf;
using fake_ado::Kind;

// Registration and unregistration both build this table, so the keys removed are derived the same
// way as the keys written.
std::vector<comkit::RegistryValue> registryTable() {
    std::vector<comkit::RegistryValue> table;
    const std::wstring path = comkit::modulePath();
    for (Kind kind : fake_ado::kKinds) {
        const auto& info = fake_ado::classOf(kind);
        const std::wstring progId(info.progId);
        // For Connection the description reads "ADODB.Connection (test fake)", which tells the
        // fake apart in the registry. Apartment is the COM threading model under which its objects
        // are created.
        auto entries = comkit::classEntries(
            {info.classId, progId, progId + L" (test fake)", L"Apartment"}, path);
        table.insert(table.end(), entries.begin(), entries.end());
    }
    return table;
}

} // namespace

extern "C" {

// The output is cleared before the class is looked up, so an unknown class leaves null behind
// along with the error.
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // The kind is a template argument and must be known at compile time, so each class has its own
    // branch; a new Kind needs one here too.
    if (classId == fake_ado::classOf(Kind::Connection).classId)
        return comkit::ClassFactory<FakeOf<Kind::Connection>>::instance().QueryInterface(iid,
                                                                                         object);
    if (classId == fake_ado::classOf(Kind::Recordset).classId)
        return comkit::ClassFactory<FakeOf<Kind::Recordset>>::instance().QueryInterface(iid,
                                                                                        object);
    if (classId == fake_ado::classOf(Kind::Command).classId)
        return comkit::ClassFactory<FakeOf<Kind::Command>>::instance().QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // S_FALSE tells COM to keep the DLL loaded.
    return comkit::canUnloadNow() ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    return comkit::writeValues(registryTable());
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return comkit::removeKeys(registryTable());
}
}
