#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace quarto::testing {

// A message box the component showed: what the user saw, closed by the capture.
struct ShownMessage {
    std::wstring caption;
    std::wstring text;
    std::vector<std::wstring> buttons;
    bool icon = false;
    bool owned = false;
};

// Catches every message box this thread opens while it lives, through a CBT
// hook: reads its caption, text, buttons and icon, then presses OK so that no
// test waits on a dialog. One capture per thread at a time.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<ShownMessage>& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    static LRESULT CALLBACK onEvent(int code, WPARAM wParam, LPARAM lParam);

    HHOOK hook_ = nullptr;
    std::vector<ShownMessage> messages_;
};

} // namespace quarto::testing
