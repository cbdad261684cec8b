#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quillmoor {

// A message as lines of ours on standard error: each of its lines begins
// "quillmoor: ", its blank lines left out.
QString linesOfOurs(const QString& text);

// What a message of the toolkit's or the browser engine's logging becomes on
// standard error: nothing for their own business (start-up notes, the GL
// types, a platform plugin's limits), lines of ours for the program's own
// categories and for what stops them (critical, fatal).
std::optional<QString> lineForTheUser(QtMsgType type, const char* category, const QString& text);

// Whether the user asks for the toolkit's and the browser engine's own
// messages: `verbose` (--verbose), or rules of his own in QT_LOGGING_RULES.
bool toolkitMessagesAskedFor(bool verbose);

// Keeps the toolkit's own messages off standard error. Call before the
// application object exists.
void keepToolkitMessagesOut();

} // namespace quillmoor
