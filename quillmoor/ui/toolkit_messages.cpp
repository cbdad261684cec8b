#include "toolkit_messages.h"

#include <QByteArrayView>
#include <QStringList>

#include <cstdio>

namespace quillmoor {
namespace {

// The toolkit aborts after a fatal message itself.
void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (const auto line = lineForTheUser(type, context.category, text)) {
        std::fprintf(stderr, "%s\n", line->toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

} // namespace

std::optional<QString> lineForTheUser(QtMsgType type, const char* category, const QString& text) {
    const QByteArrayView name(category == nullptr ? "" : category);
    const bool ours = name == "quillmoor" || name.startsWith("quillmoor.");
    if (!ours && type != QtCriticalMsg && type != QtFatalMsg)
        return std::nullopt;
    QStringList lines;
    for (const QString& line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << "quillmoor: " + line;
    return lines.join('\n');
}

void keepToolkitMessagesOut(bool verbose) {
    if (verbose || qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        return;
    // Chromium writes its own log lines straight to standard error, in every
    // process it starts: fatal ones only.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level") && !flags.contains("--enable-logging"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --log-level=3");
    qInstallMessageHandler(filterMessage);
}

} // namespace quillmoor
