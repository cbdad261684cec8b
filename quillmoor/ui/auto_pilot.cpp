#include "auto_pilot.h"

#include "trace/time_trace.h"

#include "frm_ad_placer.h"
#include "page_evidence.h"
#include "web_browser_pane.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>

namespace quillmoor {
namespace {

constexpr std::chrono::milliseconds kEvidenceLimit{5000};

void say(const std::string& line) {
    std::printf("quillmoor: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string rowText(std::int16_t row) {
    return "row " + std::to_string(row);
}

} // namespace

AutoPilot::AutoPilot(frmAdPlacer& window, PostingState& state, BatchSettings settings)
    : QObject(&window), window_(window), state_(state), settings_(std::move(settings)) {
    window_.afterCompletion = [this](PostingStep stepRun) { afterCompletion(stepRun); };
    window_.afterStepFailure = [this](const StepFailure& failure) { stepFailed(failure); };
    window_.ledger().listen(
        [this](const RowOutcome& outcome, bool durable) { rowEnded(outcome, durable); });
    window_.workbook().setErrorListener(
        [this](const automation::AutomationError& error) { workbookFailed(error.description()); });
    window_.afterPageRehearsed = [this](std::int16_t row, const std::string& page,
                                        std::function<void()> kept) {
        if (!finished_ && settings_.rehearse)
            savePageEvidence(row, page, false, std::move(kept));
        else if (kept)
            kept();
    };
    window_.afterRehearsal = [this](std::int16_t row, const std::string& line, bool reachedEnd) {
        if (finished_)
            return;
        say(line);
        ++(reachedEnd ? rehearsedCount_ : failedCount_);
        if (listener_.rehearsed)
            listener_.rehearsed(row, line, reachedEnd);
    };
    // The site took a row the rehearsal should have stopped short of: the
    // flow's publishing mark is wrong, and every further row would be posted.
    window_.afterPublishedInRehearsal = [this](std::int16_t, const std::string& line) {
        if (finished_)
            return;
        ++publishedByMistakeCount_;
        stop(line, kExitPublishedInRehearsal);
    };
    window_.afterNotice = [this](std::int16_t, const std::string& line) {
        if (!finished_)
            say(line);
    };
    pauseTimer_.setInterval(1000);
    connect(&pauseTimer_, &QTimer::timeout, this, [this] {
        if (--pauseLeft_ > 0) {
            window_.showActivity("next posting in " + std::to_string(pauseLeft_) + " s");
            if (listener_.waiting)
                listener_.waiting("next posting in " + std::to_string(pauseLeft_) + " s");
            return;
        }
        pauseTimer_.stop();
        nextRow();
    });
}

AutoPilot::AutoPilot(frmAdPlacer& window, PostingState& state) : AutoPilot(window, state, {}) {
    finished_ = true;
}

void AutoPilot::begin() {
    began_ = std::chrono::steady_clock::now();
    if (!window_.workbook().hasWorksheet()) {
        stop("nothing posted: the workbook is not open", kExitWorkbookFailed);
        return;
    }
    say(describeColumns(window_.workbook().adColumns()));
    if (settings_.rehearse) {
        window_.engine().setMode(PostingMode::Rehearse);
        window_.workbook().setStoring(false);
    }
    if (settings_.resume || settings_.retryFailed)
        published_ = window_.ledger().publishedRows(window_.workbook().workbookPath());
    if (settings_.retryFailed && !takeRetryRows())
        return;
    placed_ = true;
    if (homeLoaded_)
        nextRowLater();
}

void AutoPilot::run(BatchSettings settings, std::int16_t firstRow) {
    if (!finished_)
        return;
    settings_ = std::move(settings);
    settings_.exitWhenDone = false;
    resetCounts();
    finished_ = false;
    windowRun_ = true;
    window_.enterBatch();
    state_.intCurrentRow = firstRow;
    // From the home page, whatever the pane shows now: its completion starts the first row.
    homeLoaded_ = false;
    window_.leavePosting("a batch starts");
    begin();
}

void AutoPilot::resetCounts() {
    published_.reset();
    retryRows_.reset();
    retryAt_ = 0;
    placed_ = false;
    posting_ = false;
    stopAfterRow_ = false;
    lastRowDone_ = false;
    siteStopped_ = false;
    paused_ = false;
    exitCode_ = kExitAllPosted;
    publishedCount_ = failedCount_ = skippedCount_ = awaitingCount_ = rehearsedCount_ = 0;
    publishedByMistakeCount_ = 0;
}

bool AutoPilot::takeRetryRows() {
    retryRows_ = published_->failedRows(window_.workbook().workbookPath());
    retryAt_ = 0;
    if (retryRows_->empty()) {
        stop("no row's last word in the record is a failure: nothing to post again",
             kExitAllPosted);
        return false;
    }
    return true;
}

void AutoPilot::pause() {
    if (finished_ || paused_)
        return;
    paused_ = true;
    pauseTimer_.stop();
    window_.showActivity(posting_ ? "the batch pauses once this row has ended"
                                  : "the batch is paused");
}

void AutoPilot::resume() {
    if (finished_ || !paused_)
        return;
    paused_ = false;
    if (!posting_ && placed_ && homeLoaded_)
        nextRowLater();
}

void AutoPilot::stopBatch() {
    stop("the batch was stopped", kExitAllPosted);
}

void AutoPilot::interrupt(const std::string& why) {
    stop(why, kExitAllPosted);
}

void AutoPilot::afterCompletion(PostingStep stepRun) {
    if (finished_)
        return;
    // The home page at the start, or after the window's own posting was left for a batch.
    if (stepRun == PostingStep::HomePage ||
        (stepRun == PostingStep::HomeAfterPosting && !posting_ && !homeLoaded_)) {
        homeLoaded_ = true;
        if (placed_ && !posting_ && !paused_)
            nextRowLater();
    } else if (stepRun == PostingStep::HomeAfterPosting && posting_) {
        posting_ = false;
        if (stopAfterRow_)
            stop(siteStopped_ ? "the site takes no more postings for now: the batch ends"
                              : "a row failed and --on-failure is stop: the batch ends",
                 kExitRowFailed);
        else if (lastRowDone_ || window_.engine().rowsExhausted())
            stop(rowText(state_.intCurrentRow) + " is the last row there is: the batch ends",
                 kExitAllPosted);
        else if (paused_)
            window_.showActivity("the batch is paused");
        else
            pauseThenNextRow();
    }
}

void AutoPilot::stepFailed(const StepFailure& failure) {
    if (finished_)
        return;
    if (failure.row == 0) {
        stop("the batch stops: " + failure.reason, kExitRowFailed);
        return;
    }
    // A rehearsal's report line has told it already.
    if (!settings_.rehearse)
        say(rowText(failure.row) + " failed: " + failure.reason);
    if (settings_.onFailure == OnFailure::Stop || failure.endsBatch)
        stopAfterRow_ = true;
    siteStopped_ = siteStopped_ || failure.endsBatch;
    saveEvidenceThenLeave(failure);
}

void AutoPilot::saveEvidenceThenLeave(const StepFailure& failure) {
    savePageEvidence(failure.row, failure.page, true);
}

QString AutoPilot::evidenceFolder() const {
    if (!settings_.evidenceDir.isEmpty())
        return settings_.evidenceDir;
    const QFileInfo workbook(QString::fromStdString(window_.workbook().workbookPath()));
    const QFileInfo record(QString::fromStdString(
        window_.ledger().recordPathFor(workbook.absoluteFilePath().toStdString())));
    return record.absolutePath() + "/" + workbook.fileName() +
           (settings_.rehearse ? ".quillmoor-rehearsal" : ".quillmoor-evidence");
}

void AutoPilot::savePageEvidence(std::int16_t row, const std::string& page, bool thenLeave,
                                 std::function<void()> kept) {
    const QString folder = evidenceFolder();
    const QString name = QString("row-%1-%2")
                             .arg(row, 5, 10, QChar('0'))
                             .arg(QString::fromStdString(page).replace(' ', '-'));
    const QString base = QDir(folder).filePath(name);
    QPointer<AutoPilot> self(this);
    // A rehearsal keeps every page it reached; a failure's evidence says where it went.
    auto done = [self, base, thenLeave, row, kept](const QStringList& problems) {
        if (!self)
            return;
        for (const QString& problem : problems)
            say("evidence: " + problem.toStdString());
        if (kept)
            kept();
        if (!thenLeave)
            return;
        if (problems.isEmpty()) {
            say("evidence: " + base.toStdString() + ".png and .html");
            if (self->listener_.evidenceSaved)
                self->listener_.evidenceSaved(row, base + ".png", base + ".html");
        }
        self->window_.leavePosting();
    };
    if (!QDir().mkpath(folder)) {
        done({"cannot make the folder " + folder});
        return;
    }
    browser::savePageEvidence(window_.browserPane(), base + ".png", base + ".html", kEvidenceLimit,
                              done);
}

void AutoPilot::rowEnded(const RowOutcome& outcome, bool durable) {
    switch (outcome.result) {
    case RowResult::Published:
        ++publishedCount_;
        say("published " + rowText(outcome.row) + ": " + outcome.region + " > " + outcome.city +
            " as " + outcome.email + " (" + outcome.address + ")");
        break;
    case RowResult::Failed:
        ++failedCount_;
        // The batch goes on after the failed row, wherever its posting stopped.
        if (outcome.row >= state_.intCurrentRow) {
            if (outcome.row == INT16_MAX)
                lastRowDone_ = true;
            else
                state_.intCurrentRow = static_cast<std::int16_t>(outcome.row + 1);
        }
        break;
    case RowResult::Awaiting:
        ++awaitingCount_;
        say("awaiting confirmation of " + rowText(outcome.row) + ": " + outcome.region + " > " +
            outcome.city + " as " + outcome.email + " (" + outcome.reason + ")");
        break;
    case RowResult::Skipped:
        ++skippedCount_;
        say("skipped " + rowText(outcome.row) + ": " + outcome.reason);
        break;
    case RowResult::Publishing:
        break; // no end: only the record hears of it
    }
    if (!durable)
        workbookFailed("what happened to " + rowText(outcome.row) + " could not be saved");
}

void AutoPilot::workbookFailed(const std::string& what) {
    // The closing save comes after the batch's end and can fail too: told, and the exit says so.
    if (finished_) {
        exitCode_ = kExitWorkbookFailed;
        return;
    }
    // Known at once, so nothing decided before the stop below reads it as the batch's end.
    exitCode_ = kExitWorkbookFailed;
    // Not in the middle of the handler that found it out.
    QTimer::singleShot(0, this,
                       [this, what] { stop("the batch stops: " + what, kExitWorkbookFailed); });
}

void AutoPilot::nextRowLater() {
    QTimer::singleShot(0, this, [this] { nextRow(); });
}

void AutoPilot::pauseThenNextRow() {
    if (settings_.pause.count() == 0) {
        nextRowLater();
        return;
    }
    pauseLeft_ = static_cast<int>(settings_.pause.count());
    window_.showActivity("next posting in " + std::to_string(pauseLeft_) + " s");
    pauseTimer_.start();
}

void AutoPilot::nextRow() {
    if (finished_ || posting_ || paused_)
        return;
    if (retryRows_) {
        if (retryAt_ >= retryRows_->size()) {
            stop("every failed row was posted again: the batch ends", kExitAllPosted);
            return;
        }
        state_.intCurrentRow = (*retryRows_)[retryAt_++];
    }
    const std::int16_t row = state_.intCurrentRow;
    if (!window_.workbook().rowHasCity(row)) {
        if (exitCode_ != kExitWorkbookFailed) // else the failure's own stop is on its way
            stop("no city in " + rowText(row) + ": the batch is over", kExitAllPosted);
        return;
    }
    if (skipIfPublished())
        return;
    posting_ = true;
    say("posting " + rowText(row));
    if (listener_.rowStarted)
        listener_.rowStarted(row);
    window_.startPosting();
    // A posting that never began would have the batch wait for nothing.
    if (posting_ && !window_.engine().busy() && exitCode_ != kExitWorkbookFailed)
        stop(rowText(row) + " did not start: the batch stops", kExitRowFailed);
}

bool AutoPilot::skipIfPublished() {
    if (!published_)
        return false;
    WorkbookSource& workbook = window_.workbook();
    const std::int16_t row = state_.intCurrentRow;
    const auto cells = workbook.peekRow(row);
    if (!cells)
        return false;
    const std::string& path = workbook.workbookPath();
    std::string reason;
    std::string address;
    if (const RecordedRow* earlier =
            published_->find(path, row, cells->region, cells->city, cells->email)) {
        reason = (earlier->result == RowResult::Awaiting ? "awaiting confirmation by e-mail since "
                                                         : "published at ") +
                 earlier->ended;
        address = earlier->address;
        // Killed between its record line and its store, the run left the row unmarked.
        workbook.markPosted(row);
    } else if (const RecordedRow* pressed =
                   published_->findUnconfirmed(path, row, cells->region, cells->city, cells->email);
               pressed && !settings_.repostUnconfirmed) {
        reason = "may have been published: a run ended after the press that publishes it, at " +
                 pressed->ended + ", before the confirmation (--repost-unconfirmed posts it again)";
    } else {
        return false;
    }
    const auto now = std::chrono::system_clock::now();
    window_.ledger().rowEnded({.result = RowResult::Skipped,
                               .workbook = path,
                               .row = row,
                               .region = cells->region,
                               .city = cells->city,
                               .email = cells->email,
                               .step = PostingStep::HomePage,
                               .reason = reason,
                               .address = address,
                               .started = now,
                               .ended = now});
    if (row == INT16_MAX)
        stop(rowText(row) + " is the last row there is: the batch ends", kExitAllPosted);
    else {
        state_.intCurrentRow = nextCount(row);
        nextRowLater(); // one row a turn of the event loop: the window stays live
    }
    return true;
}

void AutoPilot::stop(const std::string& why, int exitCode) {
    if (finished_)
        return;
    if (exitCode != kExitAllPosted && exitCode_ != kExitWorkbookFailed)
        exitCode_ = exitCode;
    say(why);
    if (posting_) {
        posting_ = false;
        window_.leavePosting(why);
    }
    finish();
}

std::string AutoPilot::rehearsalSummary() const {
    const std::string failed = std::to_string(failedCount_) + " failed";
    if (publishedByMistakeCount_ == 0)
        return "done: " + std::to_string(rehearsedCount_) + " rehearsed, " + failed;
    return "done: " + std::to_string(rehearsedCount_) + " rehearsed, " +
           std::to_string(publishedByMistakeCount_) + " published by mistake" +
           (failedCount_ > 0 ? ", " + failed : std::string());
}

void AutoPilot::finish() {
    finished_ = true;
    trace::mark("batch done");
    pauseTimer_.stop();
    const std::string line = settings_.rehearse
                                 ? rehearsalSummary()
                                 : "done: " + std::to_string(publishedCount_) + " published, " +
                                       std::to_string(failedCount_) + " failed, " +
                                       std::to_string(skippedCount_) + " skipped" +
                                       (awaitingCount_ > 0 ? ", " + std::to_string(awaitingCount_) +
                                                                 " awaiting confirmation"
                                                           : std::string());
    say(line);
    const int code = exitCode_ == kExitWorkbookFailed                  ? kExitWorkbookFailed
                     : publishedByMistakeCount_ > 0                    ? kExitPublishedInRehearsal
                     : failedCount_ > 0 || exitCode_ == kExitRowFailed ? kExitRowFailed
                                                                       : kExitAllPosted;
    if (!settings_.exitWhenDone) {
        if (std::exchange(windowRun_, false))
            window_.leaveBatch();
        if (listener_.finished)
            listener_.finished(
                {.line = line,
                 .exitCode = code,
                 .took = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::steady_clock::now() - began_),
                 .record = window_.workbook().hasWorksheet()
                               ? QString::fromStdString(window_.ledger().recordPathFor(
                                     window_.workbook().workbookPath()))
                               : QString(),
                 .evidence = window_.workbook().hasWorksheet() ? evidenceFolder() : QString()});
        return;
    }
    QTimer::singleShot(0, this, [this, code] {
        window_.close();
        QApplication::exit(exitCode_ == kExitWorkbookFailed ? kExitWorkbookFailed : code);
    });
}

} // namespace quillmoor
