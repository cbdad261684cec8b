/*
 * Creates ADO objects in process and hands them to the core as adapters. The factory methods
 * differ only in the class identifier given to create and in the adapter that takes over the
 * resulting IDispatch pointer.
 */
#include "ado_data_access.h"

#include "ado_objects.h"
#include "automation/automation_error.h"

#include <windows.h>

namespace quarto::com {
namespace {

// ADO's class identifiers.
constexpr CLSID kConnectionClass = {
    0x00000514, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
constexpr CLSID kRecordsetClass = {
    0x00000535, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
constexpr CLSID kCommandClass = {
    0x00000507, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};

comkit::ComPtr<IDispatch> create(REFCLSID classId) {
    comkit::ComPtr<IDispatch> object;
    const HRESULT result =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid());
    // The failing HRESULT stays the error number, while the text is the host's standard one for an
    // object it cannot create. An unregistered class, for example, still reports 0x80040154.
    if (FAILED(result))
        throw automation::AutomationError(
            static_cast<std::int32_t>(result),
            std::string(automation::standardText(automation::HostError::CannotCreateObject)));
    return object;
}

} // namespace

std::shared_ptr<Connection> AdoDataAccess::newConnection() {
    return std::make_shared<AdoConnection>(create(kConnectionClass));
}

std::shared_ptr<Recordset> AdoDataAccess::newRecordset() {
    return std::make_shared<AdoRecordset>(create(kRecordsetClass));
}

std::unique_ptr<Command> AdoDataAccess::newCommand() {
    return std::make_unique<AdoCommand>(create(kCommandClass));
}

} // namespace quarto::com
