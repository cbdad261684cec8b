/*
 * Shows the core's messages with MessageBoxW; the converted texts live until the box closes.
 */
#include "message_box_notifier.h"

#include "automation_string.h"

#include <windows.h>

namespace quarto::com {

void MessageBoxNotifier::showMessage(const std::u16string& text, const std::u16string& caption) {
    MessageBoxW(nullptr, comkit::toWide(text).c_str(), comkit::toWide(caption).c_str(), MB_OK);
}

} // namespace quarto::com
