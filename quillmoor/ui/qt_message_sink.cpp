/*
 * Puts a message or a yes/no question to the user as a modal Qt box over the parent window or,
 * while unattended, as text on standard error. Both show and ask settle the title first, falling
 * back to the application's when none is given, and an unattended question is answered no at once.
 */
#include "qt_message_sink.h"

#include "toolkit_messages.h"

#include <QMessageBox>

#include <cstdio>

namespace quillmoor {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message box's text on standard error, as lines of ours.
void tell(const std::string& title, const std::string& text) {
    // The bytes behind constData() live only until the end of this statement, so the pointer must
    // not be kept.
    std::fprintf(stderr, "%s\n",
                 linesOfOurs(QString::fromStdString(title + ": " + text)).toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

void QtMessageSink::show(const std::string& text, const std::string& title, MessageIcon icon) {
    const std::string shownTitle = title.empty() ? kApplicationTitle : title;
    if (unattended_) {
        tell(shownTitle, text);
        return;
    }
    QMessageBox box(toQtIcon(icon), QString::fromStdString(shownTitle),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtMessageSink::ask(const std::string& question, const std::string& title) {
    const std::string shownTitle = title.empty() ? kApplicationTitle : title;
    if (unattended_) {
        tell(shownTitle, question + " (no one to answer: no)");
        return false;
    }
    // Closing the box without a choice counts as no.
    return QMessageBox::question(parent_, QString::fromStdString(shownTitle),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

} // namespace quillmoor
