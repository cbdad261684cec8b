#pragma once

#include <string>

namespace quarto {

// Tells the user of an error: a modal message box with an OK button and no
// icon on Windows, standard error in the command, a recorder in tests.
class Notifier {
public:
    virtual ~Notifier() = default;

    virtual void showMessage(const std::u16string& text, const std::u16string& caption) = 0;
};

} // namespace quarto
