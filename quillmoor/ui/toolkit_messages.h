#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quillmoor {

// What a message of the toolkit's or the browser engine's logging becomes on
// standard error: nothing for their own business (start-up notes, the GL
// types, a platform plugin's limits), a line of ours ("quillmoor: ...") for
// the program's own categories and for what stops them (critical, fatal),
// each line of the message one of ours, its blank lines left out.
std::optional<QString> lineForTheUser(QtMsgType type, const char* category, const QString& text);

// Keeps the toolkit's and the browser engine's own messages off standard
// error, unless the user asks for them: `verbose` (--verbose), or rules of
// his own in QT_LOGGING_RULES. Call before the application object exists.
void keepToolkitMessagesOut(bool verbose);

} // namespace quillmoor
