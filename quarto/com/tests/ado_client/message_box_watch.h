#pragma once

// Every message box the calling thread opens is read and closed at once by a
// CBT hook, so no test waits on a dialog. Wine creates the box only when it
// has a display: run under Xvfb.
#include <windows.h>

#include <string>
#include <vector>

namespace ado_client {

struct SeenMessageBox {
    std::wstring caption;
    std::wstring text;
    bool icon = false;
    std::vector<std::wstring> buttons; // captions in creation order
};

class MessageBoxWatch {
public:
    MessageBoxWatch();
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;
    ~MessageBoxWatch();

    bool installed() const { return hook_ != nullptr; }
    // The boxes seen since the last call.
    std::vector<SeenMessageBox> take();

private:
    static LRESULT CALLBACK onEvent(int code, WPARAM wParam, LPARAM lParam);
    void seen(HWND box);

    HHOOK hook_ = nullptr;
    std::vector<SeenMessageBox> boxes_;
};

} // namespace ado_client
