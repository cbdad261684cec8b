// Automation client for Quarto.dll: creates clsDatabase by ProgID and checks
// its frame, its methods' error paths over a connection of the client's own,
// and CreateDSN through the installer of the Wine prefix. Message boxes are
// caught and closed by a CBT hook.
#include <initguid.h>

#include "quarto_checks.h"
#include "registration.h"

#include <windows.h>

#include <oleauto.h>

namespace quarto::testing {

namespace {

std::wstring describeBox(const std::wstring& caption, const std::wstring& text,
                         const std::vector<std::wstring>& buttons, bool icon, bool owned) {
    std::wstring shown = L"[" + quoted(caption) + L" " + quoted(text);
    for (const auto& button : buttons)
        shown += L" " + button;
    return shown + (icon ? L" icon" : L"") + (owned ? L" owned" : L"") + L"]";
}

} // namespace

std::wstring takeMessages(MessageCapture& capture) {
    std::wstring shown;
    for (const auto& box : capture.messages())
        shown += describeBox(box.caption, box.text, box.buttons, box.icon, box.owned);
    capture.clear();
    return shown;
}

std::wstring plainMessage(const std::wstring& text) {
    return describeBox(L"Quarto", text, {L"OK"}, false, false);
}

} // namespace quarto::testing

int wmain() {
    using namespace quarto::testing;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MessageCapture capture;
    // Without a display Wine shows no message box and the checks of messages
    // would prove nothing.
    MessageBoxW(nullptr, L"probe", L"Quarto", MB_OK);
    checkShown("message boxes are caught", takeMessages(capture), plainMessage(L"probe"));

    CLSID classId{};
    HRESULT status = CLSIDFromProgID(L"Quarto.clsDatabase", &classId);
    checkShown("ProgID names the class", hex(status) + L" " + comkit::guidText(classId),
               hex(S_OK) + L" " + comkit::guidText(CLSID_clsDatabase));
    comkit::ComPtr<IDispatch> database;
    status =
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, database.putVoid());
    checkResult("CoCreateInstance by ProgID", status, S_OK);
    if (status == S_OK) {
        checkCreateDsn(database.get(), capture);
        checkFrame(database.get());
        checkMethods(database.get(), capture);
        // The unload checks need every object of the server gone.
        database.reset();
        checkUnload();
    }
    checkShown("no message left unchecked", takeMessages(capture), L"");
    CoUninitialize();
    return comkit::testing::finish("quarto_com_client");
}
