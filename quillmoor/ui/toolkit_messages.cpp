#include "toolkit_messages.h"

#include <QByteArrayView>
#include <QStringList>

#include <cstdio>

namespace quillmoor {
namespace {

// The toolkit aborts after a fatal message itself.
void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (const auto line = lineForTheUser(type, context.category, text)) {
        std::fprintf(stderr, "%s\n", line->toUtf8().constData());
        std::fflush(stderr);
    }
}

} // namespace

QString linesOfOurs(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << "quillmoor: " + line;
    return lines.join('\n');
}

std::optional<QString> lineForTheUser(QtMsgType type, const char* category, const QString& text) {
    const QByteArrayView name(category == nullptr ? "" : category);
    const bool ours = name == "quillmoor" || name.startsWith("quillmoor.");
    if (!ours && type != QtCriticalMsg && type != QtFatalMsg)
        return std::nullopt;
    return linesOfOurs(text);
}

bool toolkitMessagesAskedFor(bool verbose) {
    return verbose || qEnvironmentVariableIsSet("QT_LOGGING_RULES");
}

void keepToolkitMessagesOut() {
    qInstallMessageHandler(filterMessage);
}

} // namespace quillmoor
