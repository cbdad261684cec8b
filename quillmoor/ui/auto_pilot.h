#pragma once

#include "batch_runner.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace quillmoor {

class frmAdPlacer;

// How a batch ended, for the window's summary: the runner's end, and where
// its record and evidence are.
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

// The batch runner in the program: its clock on Qt's timers, its lines on
// standard output and in the status bar, its postings and evidence through
// the window and its pane. An unattended run (--auto) begins once Start
// Placement has placed the workbook and, with --exit-when-done, closes the
// window at the end with the runner's exit code; the window's own is idle
// until run().
class AutoPilot final : public QObject, private BatchHost, private BatchClock {
    Q_OBJECT
public:
    struct Unattended {
        bool exitWhenDone = false;
        // Where a failed row's picture and page go; empty: a folder beside the record.
        QString evidenceDir = {};
    };
    AutoPilot(frmAdPlacer& window, BatchSettings settings, Unattended unattended);
    explicit AutoPilot(frmAdPlacer& window);
    ~AutoPilot() override;

    // --auto, once Start Placement has ended.
    void begin();
    // From the window, once Start Placement has placed a workbook: a batch
    // from `firstRow`, starting from the home page. Nothing while one runs.
    void run(BatchSettings settings, std::int16_t firstRow);
    bool running() const { return runner_.running(); }
    void pause() { runner_.pause(); }
    void resume() { runner_.resume(); }
    bool paused() const { return runner_.paused(); }
    void stopBatch() { runner_.stop("the batch was stopped"); }
    // The program is ending (a signal): the posting under way is recorded as
    // failed and the summary printed.
    void interrupt(const std::string& why) { runner_.stop(why); }
    void setListener(BatchListener listener) { listener_ = std::move(listener); }

private:
    // BatchHost
    PostingEngine& engine() override;
    void post(PostingRow row, PostingMode mode) override;
    void postTask(PostingRow row, FlowTask task, const std::string& address,
                  PostingMode mode) override;
    void leave(const std::string& reason) override;
    void keepEvidence(std::int16_t row, const std::string& page, bool failure,
                      std::function<void()> done) override;
    void tell(const std::string& line) override;
    void rowStarted(std::int16_t row) override;
    void rehearsed(std::int16_t row, const std::string& line, bool reachedTheEnd) override;
    void waiting(const std::string& activity) override;
    void ended(const BatchEnd& end) override;
    // BatchClock
    std::chrono::steady_clock::time_point now() const override;
    void callLater(std::chrono::milliseconds delay, std::function<void()> call) override;

    BatchSettings withUserLimit(BatchSettings settings) const;
    QString evidenceFolder() const;

    frmAdPlacer& window_;
    BatchSettings settings_;
    Unattended unattended_;
    bool windowRun_ = false;
    BatchListener listener_;
    BatchRunner runner_;
};

} // namespace quillmoor
