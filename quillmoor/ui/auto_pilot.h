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
#include <functional>
#include <optional>
#include <vector>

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
    // Post again exactly the rows whose last word in the record is a failure.
    bool retryFailed = false;
    std::chrono::seconds pause{0};
    // Where a failed row's picture and page go; empty: a folder beside the record.
    QString evidenceDir = {};
};

// How a batch ended: its summary line ("done: ..."), its exit code, how long
// it took, and where its record and evidence are.
struct BatchSummary {
    std::string line;
    int exitCode = 0;
    std::chrono::seconds took{0};
    QString record;
    QString evidence;
};

// What the window's rows panel hears of a batch beside the engine and the ledger.
struct BatchListener {
    std::function<void(std::int16_t row)> rowStarted = {};
    std::function<void(std::int16_t row, const QString& picture, const QString& markup)>
        evidenceSaved = {};
    std::function<void(std::int16_t row, const std::string& line, bool reachedTheEnd)> rehearsed =
        {};
    std::function<void(const std::string& activity)> waiting = {}; // "next posting in 4 s"
    std::function<void(const BatchSummary&)> finished = {};
};

// Exit codes of a batch run with --exit-when-done.
inline constexpr int kExitAllPosted = 0;
inline constexpr int kExitWorkbookFailed = 1;
// A rehearsal's row was published all the same: the flow's marks are wrong.
inline constexpr int kExitPublishedInRehearsal = 1;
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
    // The window's own: idle until run() starts a batch.
    AutoPilot(frmAdPlacer& window, PostingState& state);

    // Call after Start Placement has been pressed.
    void begin();
    // From the window, once Start Placement has placed a workbook: a batch
    // with these settings from the placement's first row, starting from the
    // home page. Nothing while one runs.
    void run(BatchSettings settings, std::int16_t firstRow);
    bool running() const { return !finished_; }
    // Pause lets the row under way finish and then waits; resume goes on.
    void pause();
    void resume();
    bool paused() const { return paused_; }
    // The row under way is left (recorded as it stands) and the batch ends.
    void stopBatch();
    void setListener(BatchListener listener) { listener_ = std::move(listener); }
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
    // The page shown, as a picture and its markup, in the evidence folder. A
    // failure's evidence ends by leaving the posting; a rehearsal's page held
    // for it goes on with `kept`.
    void savePageEvidence(std::int16_t row, const std::string& page, bool thenLeave,
                          std::function<void()> kept = nullptr);
    void stop(const std::string& why, int exitCode);
    void finish();
    // "done: 0 rehearsed, 1 published by mistake".
    std::string rehearsalSummary() const;
    // Counters and marks of a batch that has not begun.
    void resetCounts();
    // The rows to retry, from the record; false (and stopped) when there are none.
    bool takeRetryRows();
    QString evidenceFolder() const;

    frmAdPlacer& window_;
    PostingState& state_;
    BatchSettings settings_;
    std::optional<PublishedRows> published_;
    bool placed_ = false;
    bool homeLoaded_ = false;
    bool posting_ = false;
    bool stopAfterRow_ = false;
    bool lastRowDone_ = false; // row 32767 has ended
    // A window's pilot is idle until its first batch.
    bool finished_ = false;
    int exitCode_ = kExitAllPosted;
    int publishedCount_ = 0;
    int failedCount_ = 0;
    int skippedCount_ = 0;
    int awaitingCount_ = 0;
    int rehearsedCount_ = 0;
    int publishedByMistakeCount_ = 0;
    bool paused_ = false;
    // Retrying: the rows to post, and the next of them.
    std::optional<std::vector<std::int16_t>> retryRows_;
    std::size_t retryAt_ = 0;
    std::chrono::steady_clock::time_point began_ = {};
    QString evidenceFolder_;
    BatchListener listener_;
    // Started by run(): the window is set back when it ends.
    bool windowRun_ = false;
    // The site itself ended the batch (it takes no more postings for now).
    bool siteStopped_ = false;
    QTimer pauseTimer_;
    int pauseLeft_ = 0;
};

} // namespace quillmoor
