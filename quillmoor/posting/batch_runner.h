#pragma once

#include "batch_settings.h"
#include "posting_engine.h"
#include "row_ledger.h"
#include "run_record.h"
#include "workbook_source.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// How a batch ended: its summary line ("done: ..."), its exit code and how long it took.
struct BatchEnd {
    std::string line;
    int exitCode = kExitAllPosted;
    std::chrono::seconds took{0};
};

// What a batch needs of the program around the engine: the window that
// drives the pane, keeps the evidence and tells the user.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    // The engine in use (the window builds another for another flow).
    virtual PostingEngine& engine() = 0;
    // Starts the posting of a row the engine has read, as F2 would; or a
    // task for a row whose posting is out at `address`.
    virtual void post(PostingRow row, PostingMode mode) = 0;
    virtual void postTask(PostingRow row, FlowTask task, const std::string& address,
                          PostingMode mode) = 0;
    // Leaves the posting under way for the home page.
    virtual void leave(const std::string& reason) = 0;
    // The page shown kept as `row`'s evidence at `page` (a failure's, or a
    // rehearsed page's), then `done`.
    virtual void keepEvidence(std::int16_t row, const std::string& page, bool failure,
                              std::function<void()> done) = 0;
    // A line of the batch: "posting row 2", "row 2 failed: ...", "done: ...".
    virtual void tell(const std::string& line) = 0;
    // What the window shows beside: a row begins; a rehearsed row's line; the
    // batch waits ("next posting in 4 s", "the batch is paused").
    virtual void rowStarted(std::int16_t row) { (void)row; }
    virtual void rehearsed(std::int16_t row, const std::string& line, bool reachedTheEnd) {
        (void)row, (void)line, (void)reachedTheEnd;
    }
    virtual void waiting(const std::string& activity) { (void)activity; }
    virtual void ended(const BatchEnd& end) = 0;
};

// The time a batch keeps: its pauses and the lines of a wait.
class BatchClock {
public:
    virtual ~BatchClock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // The time of day, against the record's times (when a renewal is due).
    virtual std::chrono::system_clock::time_point wallTime() const {
        return std::chrono::system_clock::now();
    }
    // Calls `call` once, `delay` from now, never before the caller has returned.
    virtual void callLater(std::chrono::milliseconds delay, std::function<void()> call) = 0;
};

// A batch: row after row from the row counter's, each posted once the home
// page is shown, until the first row without a city. It holds every rule of
// a batch: what follows a failure, the rows resume skips, retry, the site's
// limit, pause and stop, and the exit code. The window and the command line
// pass on what the engine tells.
class BatchRunner {
public:
    BatchRunner(BatchHost& host, BatchClock& clock, WorkbookSource& workbook, RowLedger& ledger);
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // Starts a batch once Start Placement has placed a workbook, from the
    // row counter's row or `fromRow`: at once when the home page is shown,
    // else when it comes. With `fromRow` the posting under way is left for
    // the home page first.
    void start(BatchSettings settings, std::optional<std::int16_t> fromRow = std::nullopt);
    bool running() const { return running_; }
    const BatchSettings& settings() const { return settings_; }
    // Pause lets the row under way finish and then waits; resume goes on.
    void pause();
    void resume();
    bool paused() const { return paused_; }
    // The row under way is left (recorded as it stands) and the batch ends.
    void stop(const std::string& why);
    // The exit code, a failure after the batch's end (its closing store) included.
    int exitCode() const;
    // Whether a rehearsed page is kept as evidence before it acts.
    bool keepsPages() const { return running_ && settings_.rehearse; }

    // What the engine and the workbook tell, passed on by the window.
    void homeReached();
    void stepFailed(const StepFailure& failure);
    void rehearsalEnded(std::int16_t row, const std::string& line, bool reachedTheEnd);
    void publishedInRehearsal(std::int16_t row, const std::string& line);
    void notice(std::int16_t row, const std::string& line);
    void pageReached(std::int16_t row, const std::string& page);
    void leftToUser(std::int16_t row);
    // A rehearsal's page before it acts: kept as evidence, then `goOn`.
    void keepPage(std::int16_t row, const std::string& page, std::function<void()> goOn);
    void workbookFailed(const std::string& what);

private:
    void rowEnded(const RowOutcome& outcome, bool durable);
    void nextRowLater();
    void nextRow();
    bool skipIfPublished(const PostingRow& row);
    // A task's row: taken when its posting is due, changed or marked (false
    // and counted otherwise); `task` is the batch's, or a retried row's own.
    // The batch goes on after `row`; past the last row there is, it ends.
    void goPast(std::int16_t row);
    bool takeForTask(PostingRow& row, FlowTask task);
    void pauseThenNextRow();
    // One second of the pause between postings, then the next.
    void countDown(std::uint64_t ticket);
    void stop(const std::string& why, int exitCode);
    bool takeRetryRows();
    // The line that counts a wait for the user down, and the next one after it.
    void tellWait(std::uint64_t ticket);
    void finish();
    // Ends the batch with `line` as its last word.
    void end(const std::string& line);
    int tasksDone(RowResult result) const;
    std::string summaryLine() const;

    BatchHost& host_;
    BatchClock& clock_;
    WorkbookSource& workbook_;
    RowLedger& ledger_;
    BatchSettings settings_;
    bool running_ = false;
    // The batch has begun posting (not stopped before its first row).
    bool started_ = false;
    bool homeShown_ = false;
    bool posting_ = false;
    bool paused_ = false;
    bool stopAfterRow_ = false;
    // The site itself ended the batch (it takes no more postings for now).
    bool siteStopped_ = false;
    // The row posted or to post next, and the row under way.
    std::int16_t next_ = 1;
    std::int16_t postedRow_ = 0;
    std::optional<PublishedRows> published_;
    std::optional<std::vector<std::int16_t>> retryRows_;
    std::size_t retryAt_ = 0;
    int exitCode_ = kExitAllPosted;
    std::optional<int> finalCode_;
    int publishedCount_ = 0;
    int failedCount_ = 0;
    int skippedCount_ = 0;
    int awaitingCount_ = 0;
    int rehearsedCount_ = 0;
    int publishedByMistakeCount_ = 0;
    // A task's counts: done, by what it did (a retry may do all three), and
    // left alone (not due, unchanged or not marked; never posted; deleted before).
    std::map<RowResult, int> tasksDone_;
    int leftAloneCount_ = 0;
    int notPostedCount_ = 0;
    int deletedBeforeCount_ = 0;
    std::chrono::steady_clock::time_point began_ = {};
    // Bumped whenever what a later call was for may have changed: a call with
    // an older ticket does nothing.
    std::uint64_t ticket_ = 0;
    std::uint64_t waitTicket_ = 0;
    int pauseLeft_ = 0;
    // The page each row under way has reached, and the wait for the user.
    std::map<std::int16_t, std::string> pageOf_;
    struct UserWait {
        std::int16_t row = 0;
        std::string page;
        std::chrono::steady_clock::time_point since;
    };
    std::optional<UserWait> userWait_;
    // Gone with the runner: a call the host makes later does nothing then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quillmoor
