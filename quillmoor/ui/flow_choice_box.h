#pragma once

#include "flow.h"
#include "message_sink.h"

#include <QComboBox>

#include <functional>
#include <optional>

namespace quillmoor {

// A posting flow as the user names it: a shipped flow's name or a flow file's path.
struct NamedFlow {
    QString choice;
    Flow flow;
};

// The data tab's choice of posting flow: the shipped flows by name, the
// user's own flow file by its file name, and an entry that picks such a file.
// A choice that does not load is told, and the previous one stays.
class FlowChoiceBox : public QComboBox {
    Q_OBJECT
public:
    // The choice is remembered in `memoryFile` (an INI file), if any. `given`
    // (--flow) wins over the remembered one for this run and is not remembered.
    FlowChoiceBox(MessageSink& messages, std::optional<QString> memoryFile,
                  std::optional<NamedFlow> given, QWidget* parent);

    const NamedFlow& chosen() const { return chosen_; }
    // True when `choice` loads; it is then shown, remembered and announced.
    bool choose(const QString& choice);

    // How the entry for a flow file of one's own asks for it; empty for none.
    std::function<QString()> askForFile;

signals:
    void flowChosen();

private:
    void picked(int index);
    void showChosen();
    QString nameShown() const;

    MessageSink& messages_;
    std::optional<QString> memoryFile_;
    NamedFlow chosen_;
    // Where the user's own flow file sits in the list; -1 until there is one.
    int fileIndex_ = -1;
};

} // namespace quillmoor
