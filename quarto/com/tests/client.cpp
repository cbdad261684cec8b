// Automation client for Quarto.dll: creates clsDatabase by ProgID and checks
// its frame, its methods' error paths over a connection of the client's own,
// and CreateDSN through the installer of the Wine prefix. Message boxes are
// caught and closed by a CBT hook.
#include <initguid.h>

#include "quarto_checks.h"

#include <windows.h>

#include <oleauto.h>

namespace quarto::testing {

bool showedOneMessage(MessageCapture& capture, const std::wstring& text) {
    const auto messages = capture.messages();
    capture.clear();
    if (messages.size() != 1)
        return false;
    const ShownMessage& shown = messages[0];
    return shown.text == text && shown.caption == L"Quarto" &&
           shown.buttons == std::vector<std::wstring>{L"OK"} && !shown.icon && !shown.owned;
}

} // namespace quarto::testing

int wmain() {
    using namespace quarto::testing;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MessageCapture capture;
    // Without a display Wine shows no message box and the checks of messages
    // would prove nothing.
    MessageBoxW(nullptr, L"probe", L"Quarto", MB_OK);
    check("message boxes are caught", showedOneMessage(capture, L"probe"));

    CLSID classId{};
    HRESULT status = CLSIDFromProgID(L"Quarto.clsDatabase", &classId);
    check("ProgID names the class", status == S_OK && classId == CLSID_clsDatabase, hex(status));
    comkit::ComPtr<IDispatch> database;
    status =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, database.putVoid());
    check("CoCreateInstance by ProgID", status == S_OK, hex(status));
    if (status == S_OK) {
        checkCreateDsn(database.get(), capture);
        checkFrame(database.get());
        checkMethods(database.get(), capture);
        // The unload checks need every object of the server gone.
        database.reset();
        checkUnload();
    }
    check("no message left unchecked", capture.messages().empty());
    CoUninitialize();
    return comkit::testing::finish("quarto_com_client");
}
