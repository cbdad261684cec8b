// The window while a flow is recorded: the user posts the row by hand, the
// engine stays out of it, and the file and the row's record come at the end.
#include "frm_ad_placer.h"

#include "batch_runner.h"
#include "flow_recording.h"
#include "step_watchdog.h"
#include "web_browser_pane.h"
#include "window_batch.h"

#include <cstdio>

namespace quillmoor {

void frmAdPlacer::startRecording(const QString& file) {
    if (recording_ != nullptr || batchRuns() || !workbook_->requireWorksheet())
        return;
    const std::int16_t number = engine_->currentRow();
    std::optional<PostingRow> row = engine_->readRow(number);
    if (!row || row->cityCell.empty()) {
        messages_.show("Row " + std::to_string(number) +
                           " has no city: there is no posting to record.",
                       kApplicationTitle, MessageIcon::Exclamation);
        return;
    }
    const QString home = homePageOf(QString::fromStdString(settings_.homePageAddress),
                                    settings_.homePageGiven, walkedFlow_);
    engine_->leavePosting("a flow is recorded");
    recording_ = new FlowRecording(*this, file, std::move(*row), home);
    connect(recording_, &FlowRecording::stopAsked, this, [this] { stopRecording(); });
    WebBrowser1->setRecording([this](const UserInput& input) {
        if (recording_ != nullptr)
            recording_->userInput(input);
    });
    cmdRecordFlow->setEnabled(false);
    cmdPostAll->setEnabled(false);
    WebBrowser1->navigate(home.toStdString());
    selectTab(0);
    WebBrowser1->giveFocus();
    watchdog_->rearm();
    const std::string told = "recording row " + std::to_string(number) + " into " +
                             file.toStdString() + ": post it by hand, then Stop Recording";
    showActivity(told);
    std::fprintf(stderr, "quillmoor: %s\n", told.c_str());
}

void frmAdPlacer::stopRecording(bool offerRehearsal) {
    if (recording_ == nullptr)
        return;
    WebBrowser1->setRecording({});
    const std::int16_t row = recording_->row();
    const QString file = recording_->file();
    const FlowRecording::Ended ended = recording_->finish();
    delete std::exchange(recording_, nullptr);
    cmdRecordFlow->setEnabled(true);
    cmdPostAll->setEnabled(workbook_->hasWorksheet() && batch_ != nullptr);
    // The batch that follows starts after the row posted by hand.
    if (ended.published && engine_->currentRow() == row)
        engine_->placeAt(nextCount(row));
    showActivity(ended.message);
    std::fprintf(stderr, "quillmoor: %s\n", ended.message.c_str());
    // Posting Flow lists the flow recorded, and the next posting walks it.
    if (!ended.written || !cboPostingFlow->choose(file) || !offerRehearsal || settings_.unattended)
        return;
    if (messages_.ask(ended.message + "\n\nRehearse the recorded flow on the following rows?",
                      kApplicationTitle) &&
        batch_ != nullptr)
        batch_->rehearseFrom(engine_->currentRow());
}

} // namespace quillmoor
