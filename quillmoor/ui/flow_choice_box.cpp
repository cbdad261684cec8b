/*
 * Keeps three things in step: the flow in use (chosen_), the entry the list shows and the choice
 * stored for the next run. A new choice goes through choose(), which loads the flow first and
 * replaces chosen_ once that has worked. showChosen() then sets the list from chosen_, which is
 * also how a failed or cancelled pick is undone. The list holds the shipped names, at most one
 * entry for a file of the user's own, and last the entry that asks for a file.
 */
#include "flow_choice_box.h"

#include "builtin_flows.h"
#include "launch_options.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace quillmoor {
namespace {

const QString kMemoryKey = "window/postingFlow";
const QString kOwnFileEntry = "Flow file of your own...";

bool isShipped(const QString& choice) {
    return builtinFlowText(choice.toStdString()).has_value();
}

} // namespace

// chosen_ starts as "classic" and stands unless `given` or a remembered flow that loads replaces
// it. With `given` the remembered choice is not even read.
FlowChoiceBox::FlowChoiceBox(MessageSink& messages, std::optional<QString> memoryFile,
                             std::optional<NamedFlow> given, QWidget* parent)
    : QComboBox(parent), messages_(messages),
      memoryFile_(std::move(memoryFile)), chosen_{"classic", classicFlow()} {
    for (const std::string_view name : builtinFlowNames()) {
        const QString shown = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        // The name is both the text and the item's data; showChosen() finds entries by their data.
        addItem(shown, shown);
    }
    // Carries no data and has to stay last, as picked() knows it by its position.
    addItem(kOwnFileEntry);
    askForFile = [this] {
        return QFileDialog::getOpenFileName(this, "Choose a posting flow", QDir::homePath(),
                                            "Posting flows (*.yaml *.yml);;All files (*)");
    };
    if (given) {
        chosen_ = std::move(*given);
    } else if (memoryFile_) {
        // With nothing stored yet the default is "classic", which is then loaded by name like a
        // remembered one.
        const QString remembered = QSettings(*memoryFile_, QSettings::IniFormat)
                                       .value(kMemoryKey, chosen_.choice)
                                       .toString();
        auto flow = readFlow(remembered);
        if (auto* loaded = std::get_if<Flow>(&flow)) {
            chosen_ = {remembered, std::move(*loaded)};
        } else {
            // Told once the window is up; the remembered file may be mended for the next run.
            const std::string told = "The remembered posting flow " +
                                     std::get<QString>(flow).toStdString() +
                                     "\n\nThis run walks the flow \"classic\".";
            QTimer::singleShot(0, this, [this, told] {
                messages_.show(told, kApplicationTitle, MessageIcon::Exclamation);
            });
        }
    }
    showChosen();
    // activated() comes from the user's picks, not from setCurrentIndex(), so showChosen() does
    // not lead back into picked().
    connect(this, &QComboBox::activated, this, [this](int index) { picked(index); });
}

bool FlowChoiceBox::choose(const QString& choice) {
    auto flow = readFlow(choice);
    if (const auto* problem = std::get_if<QString>(&flow)) {
        // The user's pick has already moved the list, so it is put back before the message says
        // which flow stays.
        showChosen();
        messages_.show("The posting flow " + problem->toStdString() +
                           "\n\nThe posting flow stays \"" + nameShown().toStdString() + "\".",
                       kApplicationTitle, MessageIcon::Exclamation);
        return false;
    }
    chosen_ = {choice, std::get<Flow>(std::move(flow))};
    showChosen();
    if (memoryFile_)
        QSettings(*memoryFile_, QSettings::IniFormat).setValue(kMemoryKey, choice);
    // Sent last, so that a listener finds the new flow in chosen() and the list already showing
    // it.
    emit flowChosen();
    return true;
}

void FlowChoiceBox::picked(int index) {
    if (index == count() - 1) {
        const QString file = askForFile ? askForFile() : QString();
        if (file.isEmpty())
            showChosen(); // cancelled: the list shows what is walked
        else
            choose(QFileInfo(file).absoluteFilePath());
        return;
    }
    const QString choice = itemData(index).toString();
    // Picking the current entry again does not read its file again; picking the same file through
    // the last entry does.
    if (choice != chosen_.choice)
        choose(choice);
}

void FlowChoiceBox::showChosen() {
    const int shipped = findData(chosen_.choice);
    // Finding the data is not enough: the user's own file has its path as data and would be found
    // too.
    if (shipped >= 0 && isShipped(chosen_.choice)) {
        setCurrentIndex(shipped);
        setToolTip({});
        return;
    }
    // One entry for the user's own file: the last one chosen.
    if (fileIndex_ < 0) {
        // With three shipped names count() is 4, so the new entry goes in at 3 and the asking
        // entry moves to 4.
        fileIndex_ = count() - 1;
        insertItem(fileIndex_, QString());
    }
    setItemText(fileIndex_, QFileInfo(chosen_.choice).fileName());
    setItemData(fileIndex_, chosen_.choice);
    setItemData(fileIndex_, chosen_.choice, Qt::ToolTipRole);
    setCurrentIndex(fileIndex_);
    // The list shows the bare file name, which files in two folders may share; the tooltip tells
    // them apart.
    setToolTip(chosen_.choice);
}

QString FlowChoiceBox::nameShown() const {
    return isShipped(chosen_.choice) ? chosen_.choice : QFileInfo(chosen_.choice).fileName();
}

} // namespace quillmoor
