#pragma once

#include "message_sink.h"

class QWidget;

namespace quillmoor {

// Modal message boxes with an OK button. Unattended runs write each message
// to standard error instead, so a batch never waits for a click.
class QtMessageSink final : public MessageSink {
public:
    explicit QtMessageSink(bool unattended) : unattended_(unattended) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // A batch from the window asks nothing either: its messages go to standard error.
    void setUnattended(bool unattended) { unattended_ = unattended; }
    void show(const std::string& text, const std::string& title, MessageIcon icon) override;
    bool ask(const std::string& question, const std::string& title) override;

private:
    bool unattended_;
    QWidget* parent_ = nullptr;
};

} // namespace quillmoor
