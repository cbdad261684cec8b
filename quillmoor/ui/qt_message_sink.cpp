/*
 * Shows messages and yes/no questions either as modal boxes over the parent window or, in an
 * unattended run, as lines on standard error. Both entry points choose between the two by the same
 * flag and put the application title in place of an empty one.
 */
#include "qt_message_sink.h"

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
    // Reached by None through its break, and by a value outside the enumeration.
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageSink::show(const std::string& text, const std::string& title, MessageIcon icon) {
    const std::string shownTitle = title.empty() ? kApplicationTitle : title;
    if (unattended_) {
        std::fprintf(stderr, "quillmoor: %s: %s\n", shownTitle.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(toQtIcon(icon), QString::fromStdString(shownTitle),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtMessageSink::ask(const std::string& question, const std::string& title) {
    const std::string shownTitle = title.empty() ? kApplicationTitle : title;
    // Nobody can answer here, so the question is logged together with the answer the caller gets.
    if (unattended_) {
        std::fprintf(stderr, "quillmoor: %s: %s (no one to answer: no)\n", shownTitle.c_str(),
                     question.c_str());
        std::fflush(stderr);
        return false;
    }
    // Only a click on Yes counts as consent; No, Escape or closing the box gives false.
    return QMessageBox::question(parent_, QString::fromStdString(shownTitle),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

} // namespace quillmoor
