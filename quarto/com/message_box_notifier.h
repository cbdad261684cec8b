#pragma once

#include "notifier.h"

namespace quarto::com {

// A modal message box with an OK button, no icon and no owner window; the call
// returns when the user has closed it.
class MessageBoxNotifier final : public Notifier {
public:
    void showMessage(const std::u16string& text, const std::u16string& caption) override;
};

} // namespace quarto::com
