#pragma once

#include "user_input.h"

#include <QByteArray>

#include <optional>

namespace quillmoor::browser {

// Reads what the recording script tells of one input event of the user's;
// nothing for a text that is no such event.
std::optional<UserInput> readUserInput(const QByteArray& json);

} // namespace quillmoor::browser
