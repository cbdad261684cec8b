/*
 * Records the message boxes of one thread and dismisses them. The constructor installs a
 * thread-wide CBT hook, onEvent reads each dialog as it is activated and posts OK to it, and the
 * destructor removes the hook.
 */
#include "message_capture.h"

namespace quarto::testing {
namespace {

// A hook procedure receives no context pointer, so it finds its capture here.
thread_local MessageCapture* current = nullptr;

constexpr int kTextControl = 0xFFFF; // the message box's text
constexpr int kIconControl = 1088;   // its icon, empty when it shows none

std::wstring windowText(HWND window) {
    // One extra character leaves room for the terminating NUL, which the resize then cuts off: a
    // text of 5 gets a buffer of 6.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool isMessageBox(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // This is the window class of standard dialogs in general, so other dialogs match too.
    return std::wstring(name) == L"#32770";
}

ShownMessage read(HWND box) {
    ShownMessage shown;
    shown.caption = windowText(box);
    shown.text = windowText(GetDlgItem(box, kTextControl));
    shown.owned = GetWindow(box, GW_OWNER) != nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (std::wstring(name) == L"Button")
            shown.buttons.push_back(windowText(child));
    }
    const HWND icon = GetDlgItem(box, kIconControl);
    shown.icon = icon != nullptr && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
    return shown;
}

} // namespace

MessageCapture::MessageCapture() {
    current = this;
    hook_ = SetWindowsHookExW(WH_CBT, &MessageCapture::onEvent, nullptr, GetCurrentThreadId());
}

MessageCapture::~MessageCapture() {
    if (hook_)
        UnhookWindowsHookEx(hook_);
    current = nullptr;
}

LRESULT CALLBACK MessageCapture::onEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current != nullptr) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (isMessageBox(box)) {
            current->messages_.push_back(read(box));
            // Posted, not sent, so the box finishes activating before its own message loop handles
            // OK.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(current != nullptr ? current->hook_ : nullptr, code, wParam, lParam);
}

} // namespace quarto::testing
