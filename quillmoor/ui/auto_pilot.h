#pragma once

#include "launch_options.h"
#include "posting_engine.h"
#include "posting_state.h"
#include "row_outcome.h"
#include "run_record.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quillmoor {

class frmAdPlacer;

struct BatchSettings {
    bool exitWhenDone = false;
    OnFailure onFailure = OnFailure::NextRow;
    bool resume = false;
    // With resume: post again the rows a run may have published unconfirmed.
    bool repostUnconfirmed = false;
    // Walk each row up to the press that would publish; nothing is stored.
    bool rehearse = false;
    std::chrono::seconds pause{0};
    // Where a failed row's picture and page go; empty: a folder beside the record.
    QString evidenceDir;
};

// Exit codes of a batch run with --exit-when-done.
inline constexpr int kExitAllPosted = 0;
inline constexpr int kExitWorkbookFailed = 1;
inline constexpr int kExitRowFailed = 3;

// Unattended posting: once the placement has started and the home page is
// up, start each posting by itself, row after row, until the first row
// without a city. A failed row is recorded with its evidence and the batch
// goes on from the home page; a workbook or office failure ends it. Reports
// each row on standard output, and last "done: P published, F failed, S skipped".
class AutoPilot : public QObject {
    Q_OBJECT
public:
    AutoPilot(frmAdPlacer& window, PostingState& state, BatchSettings settings);

    // Call after Start Placement has been pressed.
    void begin();
    // The program is ending (a signal): the posting under way is recorded as
    // failed and the summary printed.
    void interrupt(const std::string& why);

private:
    void afterCompletion(PostingStep stepRun);
    void stepFailed(const StepFailure& failure);
    void rowEnded(const RowOutcome& outcome, bool durable);
    void workbookFailed(const std::string& what);
    // After the engine's handler has returned, as a key press would come.
    void nextRowLater();
    void nextRow();
    bool skipIfPublished();
    void pauseThenNextRow();
    void saveEvidenceThenLeave(const StepFailure& failure);
    // The page shown, as a picture and its markup, in the evidence folder.
    void savePageEvidence(std::int16_t row, const std::string& page, bool thenLeave);
    void stop(const std::string& why, int exitCode);
    void finish();

    frmAdPlacer& window_;
    PostingState& state_;
    BatchSettings settings_;
    std::optional<PublishedRows> published_;
    bool placed_ = false;
    bool homeLoaded_ = false;
    bool posting_ = false;
    bool stopAfterRow_ = false;
    bool lastRowDone_ = false; // row 32767 has ended
    bool finished_ = false;
    int exitCode_ = kExitAllPosted;
    int publishedCount_ = 0;
    int failedCount_ = 0;
    int skippedCount_ = 0;
    int awaitingCount_ = 0;
    int rehearsedCount_ = 0;
    // The site itself ended the batch (it takes no more postings for now).
    bool siteStopped_ = false;
    QTimer pauseTimer_;
    int pauseLeft_ = 0;
};

} // namespace quillmoor
