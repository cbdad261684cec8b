#include "batch_runner.h"

#include "trace/time_trace.h"

#include "ad_columns.h"
#include "batch_rows.h"
#include "page_text.h"
#include "posting_standing.h"

#include <algorithm>

namespace quillmoor {
namespace {

using namespace std::chrono_literals;

// What a task's batch says it does, it did, and it left alone.
struct TaskWords {
    FlowTask task;
    RowResult result;
    const char* doing;
    const char* done;
    const char* leftAlone;
};
constexpr TaskWords kTaskWords[] = {
    {FlowTask::Renew, RowResult::Renewed, "renewing", "renewed", "not due"},
    {FlowTask::Edit, RowResult::Updated, "updating", "updated", "unchanged"},
    {FlowTask::Delete, RowResult::Deleted, "deleting", "deleted", "not marked"}};

const TaskWords& wordsOf(FlowTask task) {
    return *std::find_if(std::begin(kTaskWords), std::end(kTaskWords),
                         [task](const TaskWords& words) { return words.task == task; });
}

std::string rowText(std::int16_t row) {
    return "row " + std::to_string(row);
}

// A wait for the user is told again this often: more often under a short deadline.
std::chrono::milliseconds waitLineInterval(std::optional<std::chrono::seconds> limit) {
    return limit && *limit <= 60s ? 5s : 30s;
}

} // namespace

BatchRunner::BatchRunner(BatchHost& host, BatchClock& clock, WorkbookSource& workbook,
                         RowLedger& ledger)
    : host_(host), clock_(clock), workbook_(workbook), ledger_(ledger) {
    const std::weak_ptr<bool> alive = alive_;
    ledger_.listen([this, alive](const RowOutcome& outcome, bool durable) {
        if (!alive.expired())
            rowEnded(outcome, durable);
    });
}

void BatchRunner::start(BatchSettings settings, std::optional<std::int16_t> fromRow) {
    if (running_)
        return;
    settings_ = std::move(settings);
    running_ = true;
    started_ = false;
    posting_ = paused_ = stopAfterRow_ = siteStopped_ = false;
    published_.reset();
    retryRows_.reset();
    retryAt_ = 0;
    exitCode_ = kExitAllPosted;
    finalCode_.reset();
    publishedCount_ = failedCount_ = skippedCount_ = awaitingCount_ = rehearsedCount_ = 0;
    publishedByMistakeCount_ = leftAloneCount_ = notPostedCount_ = deletedBeforeCount_ = 0;
    tasksDone_.clear();
    pageOf_.clear();
    userWait_.reset();
    ++ticket_;
    began_ = clock_.now();
    next_ = fromRow.value_or(host_.engine().currentRow());
    if (fromRow)
        host_.leave("a batch starts");
    if (!workbook_.hasWorksheet()) {
        stop("nothing posted: the workbook is not open", kExitWorkbookFailed);
        return;
    }
    const Flow& flow = host_.engine().flow();
    if (settings_.task != FlowTask::Post && flow.tasked(settings_.task).empty()) {
        stop("the flow " + inQuotes(flow.name) + " has no " +
                 inQuotes(flowTaskName(settings_.task)) + " pages: nothing is done",
             kExitNoSuchTask);
        return;
    }
    host_.tell(describeColumns(workbook_.adColumns()));
    // A rehearsal leaves every workbook as it was on disk.
    if (settings_.rehearse)
        workbook_.setStoring(false);
    if (settings_.resume || settings_.retryFailed || settings_.task != FlowTask::Post)
        published_ = ledger_.publishedRows(workbook_.workbookPath());
    if (settings_.retryFailed && !takeRetryRows())
        return;
    started_ = true;
    homeShown_ = !host_.engine().busy();
    if (homeShown_)
        nextRowLater();
}

bool BatchRunner::takeRetryRows() {
    retryRows_ = published_->failedRows(workbook_.workbookPath());
    retryAt_ = 0;
    if (retryRows_->empty()) {
        stop("no row's last word in the record is a failure: nothing to post again");
        return false;
    }
    return true;
}

void BatchRunner::pause() {
    if (!running_ || paused_)
        return;
    paused_ = true;
    ++ticket_;
    host_.waiting(posting_ ? "the batch pauses once this row has ended" : "the batch is paused");
}

void BatchRunner::resume() {
    if (!running_ || !paused_)
        return;
    paused_ = false;
    if (!posting_ && started_ && homeShown_)
        nextRowLater();
}

void BatchRunner::homeReached() {
    if (!running_)
        return;
    homeShown_ = true;
    if (!posting_) {
        if (started_ && !paused_)
            nextRowLater();
        return;
    }
    // The posting under way is over.
    posting_ = false;
    userWait_.reset();
    PostingEngine& engine = host_.engine();
    next_ = std::max(engine.currentRow(), nextCount(postedRow_));
    if (stopAfterRow_)
        stop(siteStopped_ ? "the site takes no more postings for now: the batch ends"
                          : "a row failed and --on-failure is stop: the batch ends",
             kExitRowFailed);
    else if (engine.rowsExhausted() || postedRow_ == INT16_MAX)
        stop(rowText(postedRow_) + " is the last row there is: the batch ends");
    else if (paused_)
        host_.waiting("the batch is paused");
    else
        pauseThenNextRow();
}

void BatchRunner::stepFailed(const StepFailure& failure) {
    if (!running_)
        return;
    if (failure.row == 0) {
        stop("the batch stops: " + failure.reason, kExitRowFailed);
        return;
    }
    userWait_.reset();
    // A rehearsal's report line has told it already.
    if (!settings_.rehearse)
        host_.tell(rowText(failure.row) + " failed: " + failure.reason);
    if (settings_.onFailure == OnFailure::Stop || failure.endsBatch)
        stopAfterRow_ = true;
    siteStopped_ = siteStopped_ || failure.endsBatch;
    // The page as it failed, then the posting is left for the next row.
    const std::weak_ptr<bool> alive = alive_;
    host_.keepEvidence(failure.row, failure.page, true, [this, alive] {
        if (!alive.expired())
            host_.leave({});
    });
}

void BatchRunner::rehearsalEnded(std::int16_t row, const std::string& line, bool reachedTheEnd) {
    if (!running_)
        return;
    host_.tell(line);
    ++(reachedTheEnd ? rehearsedCount_ : failedCount_);
    host_.rehearsed(row, line, reachedTheEnd);
}

void BatchRunner::publishedInRehearsal(std::int16_t, const std::string& line) {
    // The flow's publishing mark is wrong: every further row would be posted too.
    if (!running_)
        return;
    ++publishedByMistakeCount_;
    stop(line, kExitPublishedInRehearsal);
}

void BatchRunner::notice(std::int16_t, const std::string& line) {
    if (running_)
        host_.tell(line);
}

void BatchRunner::pageReached(std::int16_t row, const std::string& page) {
    if (!running_)
        return;
    if (userWait_ && userWait_->row == row) {
        host_.tell(rowText(row) + ": you went on from the " + userWait_->page + " after " +
                   durationText(std::chrono::duration_cast<std::chrono::milliseconds>(
                       clock_.now() - userWait_->since)));
        userWait_.reset();
    }
    pageOf_[row] = page;
}

void BatchRunner::leftToUser(std::int16_t row) {
    if (!running_)
        return;
    const auto page = pageOf_.find(row);
    userWait_ = UserWait{
        .row = row, .page = page == pageOf_.end() ? "page" : page->second, .since = clock_.now()};
    tellWait(++waitTicket_);
}

void BatchRunner::tellWait(std::uint64_t ticket) {
    if (!running_ || !userWait_ || ticket != waitTicket_)
        return;
    std::string line = rowText(userWait_->row) + ": waiting for you on the " + userWait_->page +
                       " (the verification word)";
    if (settings_.userLimit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *settings_.userLimit - (clock_.now() - userWait_->since));
        if (left <= 0ms)
            return;
        line += ", " + durationText(left) + " left";
    }
    host_.tell(line);
    const std::weak_ptr<bool> alive = alive_;
    clock_.callLater(waitLineInterval(settings_.userLimit), [this, alive, ticket] {
        if (!alive.expired())
            tellWait(ticket);
    });
}

void BatchRunner::keepPage(std::int16_t row, const std::string& page, std::function<void()> goOn) {
    if (!keepsPages()) {
        if (goOn)
            goOn();
        return;
    }
    host_.keepEvidence(row, page, false, std::move(goOn));
}

void BatchRunner::rowEnded(const RowOutcome& outcome, bool durable) {
    if (!running_)
        return;
    switch (outcome.result) {
    case RowResult::Published:
        ++publishedCount_;
        host_.tell("published " + rowText(outcome.row) + ": " + outcome.region + " > " +
                   outcome.city + " as " + outcome.email + " (" + outcome.address + ")");
        break;
    case RowResult::Failed:
        ++failedCount_;
        break;
    case RowResult::Awaiting:
        ++awaitingCount_;
        host_.tell("awaiting confirmation of " + rowText(outcome.row) + ": " + outcome.region +
                   " > " + outcome.city + " as " + outcome.email + " (" + outcome.reason + ")");
        break;
    case RowResult::Skipped:
        ++skippedCount_;
        host_.tell("skipped " + rowText(outcome.row) + ": " + outcome.reason);
        break;
    case RowResult::Renewed:
    case RowResult::Updated:
    case RowResult::Deleted:
        ++tasksDone_[outcome.result];
        host_.tell(std::string(resultName(outcome.result)) + " " + rowText(outcome.row) + ": " +
                   outcome.region + " > " + outcome.city + " (" + outcome.address + ")");
        break;
    case RowResult::Publishing:
        break; // no end: only the record hears of it
    }
    if (!durable)
        workbookFailed("what happened to " + rowText(outcome.row) + " could not be saved");
}

void BatchRunner::workbookFailed(const std::string& what) {
    // Known at once, so nothing decided before the stop below reads it as the
    // batch's end; the closing store comes after the batch's end and can fail
    // too: the exit says so.
    exitCode_ = kExitWorkbookFailed;
    if (!running_)
        return;
    // Not in the middle of the handler that found it out.
    const std::weak_ptr<bool> alive = alive_;
    clock_.callLater(0ms, [this, alive, what] {
        if (!alive.expired())
            stop("the batch stops: " + what, kExitWorkbookFailed);
    });
}

void BatchRunner::nextRowLater() {
    const std::weak_ptr<bool> alive = alive_;
    clock_.callLater(0ms, [this, alive, ticket = ticket_] {
        if (!alive.expired() && ticket == ticket_)
            nextRow();
    });
}

void BatchRunner::pauseThenNextRow() {
    if (settings_.pause.count() == 0) {
        nextRowLater();
        return;
    }
    pauseLeft_ = static_cast<int>(settings_.pause.count());
    host_.waiting("next posting in " + std::to_string(pauseLeft_) + " s");
    countDown(ticket_);
}

void BatchRunner::countDown(std::uint64_t ticket) {
    const std::weak_ptr<bool> alive = alive_;
    clock_.callLater(1s, [this, alive, ticket] {
        if (alive.expired() || ticket != ticket_)
            return;
        if (--pauseLeft_ > 0) {
            host_.waiting("next posting in " + std::to_string(pauseLeft_) + " s");
            countDown(ticket);
            return;
        }
        nextRow();
    });
}

void BatchRunner::nextRow() {
    if (!running_ || posting_ || paused_)
        return;
    FlowTask task = settings_.task;
    if (retryRows_) {
        if (retryAt_ >= retryRows_->size()) {
            stop("every failed row was posted again: the batch ends");
            return;
        }
        next_ = (*retryRows_)[retryAt_++];
        // A failed task is tried again as that task.
        if (const RecordedRow* word = published_->lastWord(workbook_.workbookPath(), next_))
            task = flowTaskNamed(word->task).value_or(task);
    }
    const std::int16_t row = next_;
    std::optional<PostingRow> read = host_.engine().readRow(row);
    if (!read || read->cityCell.empty()) {
        if (exitCode_ != kExitWorkbookFailed) // else the failure's own stop is on its way
            stop("no city in " + rowText(row) + ": the batch is over");
        return;
    }
    const PostingMode mode = settings_.rehearse ? PostingMode::Rehearse : PostingMode::Publish;
    // A task's row is the posting out there, a posting's one not out yet.
    const PostedRow* posted = nullptr;
    if (task != FlowTask::Post) {
        if (!takeForTask(*read, task))
            return;
        posted = published_->posted(workbook_.workbookPath(), row);
    } else if (skipIfPublished(*read)) {
        return;
    }
    posting_ = true;
    postedRow_ = row;
    homeShown_ = false;
    host_.tell(posted ? std::string(wordsOf(task).doing) + " " + rowText(row) + " (" +
                            posted->address + ")"
                      : "posting " + rowText(row));
    host_.rowStarted(row);
    if (posted)
        host_.postTask(std::move(*read), task, posted->address, mode);
    else
        host_.post(std::move(*read), mode);
    // A posting that never began would have the batch wait for nothing.
    if (posting_ && !host_.engine().busy() && exitCode_ != kExitWorkbookFailed)
        stop(rowText(row) + " did not start: the batch stops", kExitRowFailed);
}

bool BatchRunner::skipIfPublished(const PostingRow& row) {
    if (!published_)
        return false;
    const std::string& path = workbook_.workbookPath();
    std::string reason;
    std::string address;
    if (const RecordedRow* earlier =
            published_->find(path, row.number, row.region, row.city, row.email)) {
        reason = (earlier->result == RowResult::Awaiting ? "awaiting confirmation by e-mail since "
                                                         : "published at ") +
                 earlier->ended;
        address = earlier->address;
        // Killed between its record line and its store, the run left the row unmarked.
        workbook_.markPosted(row.number);
    } else if (const RecordedRow* pressed =
                   published_->findUnconfirmed(path, row.number, row.region, row.city, row.email);
               pressed && !settings_.repostUnconfirmed) {
        reason = "may have been published: a run ended after the press that publishes it, at " +
                 pressed->ended + ", before the confirmation (--repost-unconfirmed posts it again)";
    } else {
        return false;
    }
    const auto now = std::chrono::system_clock::now();
    ledger_.rowEnded({.result = RowResult::Skipped,
                      .workbook = path,
                      .row = row.number,
                      .region = row.region,
                      .city = row.city,
                      .email = row.email,
                      .step = PostingStep::HomePage,
                      .reason = reason,
                      .address = address,
                      .started = now,
                      .ended = now});
    goPast(row.number);
    return true;
}

void BatchRunner::goPast(std::int16_t row) {
    if (row == INT16_MAX) {
        stop(rowText(row) + " is the last row there is: the batch ends");
    } else {
        next_ = nextCount(row);
        nextRowLater(); // one row a turn of the event loop: the window stays live
    }
}

bool BatchRunner::takeForTask(PostingRow& row, FlowTask task) {
    const PostingStanding standing =
        standingOf(published_->posted(workbook_.workbookPath(), row.number), row, host_.engine(),
                   workbook_, clock_.wallTime());
    // In a retry, the failed task is tried again whatever the row says now.
    const bool retried = retryRows_.has_value();
    std::string leftAlone;
    if (!standing.posted) {
        ++notPostedCount_;
    } else if (standing.deleted) {
        ++deletedBeforeCount_;
    } else if (task == FlowTask::Renew && !retried && !standing.due) {
        leftAlone = "not due: renewed or published at " + standing.since;
    } else if (task == FlowTask::Edit && !retried && !standing.changed) {
        leftAlone = "unchanged since it was published or last updated";
    } else if (task == FlowTask::Delete && !retried && !standing.marked) {
        leftAlone = "not marked in a Delete column";
    }
    const bool take = standing.posted && !standing.deleted && leftAlone.empty();
    if (!take) {
        if (!leftAlone.empty())
            ++leftAloneCount_;
        goPast(row.number);
    }
    return take;
}

void BatchRunner::stop(const std::string& why) {
    stop(why, kExitAllPosted);
}

void BatchRunner::stop(const std::string& why, int exitCode) {
    if (!running_)
        return;
    if (exitCode != kExitAllPosted && exitCode_ != kExitWorkbookFailed)
        exitCode_ = exitCode;
    ++ticket_;
    userWait_.reset();
    if (posting_) {
        posting_ = false;
        host_.leave(why);
    }
    // A batch stopped before its first row ends with the reason, not with counts of nothing.
    if (!started_) {
        end(why);
        return;
    }
    host_.tell(why);
    finish();
}

std::string BatchRunner::summaryLine() const {
    if (settings_.task != FlowTask::Post && !settings_.rehearse) {
        const TaskWords& words = wordsOf(settings_.task);
        std::string line = "done: " + std::to_string(tasksDone(words.result)) + " " + words.done +
                           ", " + std::to_string(failedCount_) + " failed, " +
                           std::to_string(leftAloneCount_) + " " + words.leftAlone;
        if (notPostedCount_ > 0)
            line += ", " + std::to_string(notPostedCount_) + " not posted";
        if (deletedBeforeCount_ > 0)
            line += ", " + std::to_string(deletedBeforeCount_) + " deleted before";
        return line;
    }
    if (settings_.rehearse) {
        const std::string failed = std::to_string(failedCount_) + " failed";
        if (publishedByMistakeCount_ == 0)
            return "done: " + std::to_string(rehearsedCount_) + " rehearsed, " + failed;
        return "done: " + std::to_string(rehearsedCount_) + " rehearsed, " +
               std::to_string(publishedByMistakeCount_) + " published by mistake" +
               (failedCount_ > 0 ? ", " + failed : std::string());
    }
    std::string line = "done: " + std::to_string(publishedCount_) + " published, " +
                       std::to_string(failedCount_) + " failed, " + std::to_string(skippedCount_) +
                       " skipped";
    if (awaitingCount_ > 0)
        line += ", " + std::to_string(awaitingCount_) + " awaiting confirmation";
    // A retry takes a failed task again as that task.
    for (const TaskWords& words : kTaskWords)
        if (tasksDone(words.result) > 0)
            line += ", " + std::to_string(tasksDone(words.result)) + " " + words.done;
    return line;
}

int BatchRunner::tasksDone(RowResult result) const {
    const auto found = tasksDone_.find(result);
    return found == tasksDone_.end() ? 0 : found->second;
}

void BatchRunner::finish() {
    end(summaryLine());
}

void BatchRunner::end(const std::string& line) {
    running_ = false;
    trace::mark("batch done");
    host_.tell(line);
    finalCode_ = exitCode_ == kExitWorkbookFailed || exitCode_ == kExitNoSuchTask ? exitCode_
                 : publishedByMistakeCount_ > 0                    ? kExitPublishedInRehearsal
                 : failedCount_ > 0 || exitCode_ == kExitRowFailed ? kExitRowFailed
                                                                   : kExitAllPosted;
    host_.ended({.line = line,
                 .exitCode = *finalCode_,
                 .took = std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - began_)});
}

int BatchRunner::exitCode() const {
    if (exitCode_ == kExitWorkbookFailed || exitCode_ == kExitNoSuchTask)
        return exitCode_;
    return finalCode_.value_or(kExitAllPosted);
}

} // namespace quillmoor
