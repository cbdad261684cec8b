#include "message_box_watch.h"

#include <utility>

namespace ado_client {
namespace {

// One watch per process: the hook procedure has no context argument.
MessageBoxWatch* current = nullptr;

// The message text's control in a system message box.
constexpr int kTextControl = 0xFFFF;
constexpr wchar_t kSeenMark[] = L"ado_client.seen";

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), text.size())));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, std::size(name));
    return name;
}

BOOL CALLBACK inspectChild(HWND child, LPARAM context) {
    auto& box = *reinterpret_cast<SeenMessageBox*>(context);
    const std::wstring kind = className(child);
    if (_wcsicmp(kind.c_str(), L"Button") == 0)
        box.buttons.push_back(windowText(child));
    const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
        SendMessageW(child, STM_GETICON, 0, 0) != 0)
        box.icon = true;
    return TRUE;
}

} // namespace

MessageBoxWatch::MessageBoxWatch() {
    current = this;
    hook_ = SetWindowsHookExW(WH_CBT, onEvent, nullptr, GetCurrentThreadId());
}

MessageBoxWatch::~MessageBoxWatch() {
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    current = nullptr;
}

std::vector<SeenMessageBox> MessageBoxWatch::take() {
    return std::exchange(boxes_, {});
}

LRESULT CALLBACK MessageBoxWatch::onEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current != nullptr) {
        auto* window = reinterpret_cast<HWND>(wParam);
        if (className(window) == L"#32770")
            current->seen(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void MessageBoxWatch::seen(HWND box) {
    // A box may be activated more than once; a window property marks it as read.
    if (GetPropW(box, kSeenMark) != nullptr)
        return;
    SetPropW(box, kSeenMark, reinterpret_cast<HANDLE>(1));
    SeenMessageBox seen;
    seen.caption = windowText(box);
    if (HWND text = GetDlgItem(box, kTextControl))
        seen.text = windowText(text);
    EnumChildWindows(box, inspectChild, reinterpret_cast<LPARAM>(&seen));
    boxes_.push_back(std::move(seen));
    // Ended before it is ever shown: the box returns its first button (OK for
    // a plain box), and no window is mapped that the display would have to
    // withdraw again.
    HWND button = FindWindowExW(box, nullptr, L"Button", nullptr);
    EndDialog(box, button != nullptr ? GetDlgCtrlID(button) : IDCANCEL);
}

} // namespace ado_client
