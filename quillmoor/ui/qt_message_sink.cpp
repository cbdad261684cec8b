#include "qt_message_sink.h"

#include <QMessageBox>

#include <algorithm>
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

// A message box's text on standard error: each of its lines one of ours,
// its blank lines left out.
void tell(const std::string& title, const std::string& text) {
    std::string line = title + ": ";
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        line += text.substr(start, end - start);
        if (line.find_first_not_of(" ") != std::string::npos)
            std::fprintf(stderr, "quillmoor: %s\n", line.c_str());
        line.clear();
        start = end + 1;
    }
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
    return QMessageBox::question(parent_, QString::fromStdString(shownTitle),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

} // namespace quillmoor
