// The window and its engine: the engine it builds for the flow chosen, the
// postings it starts, and what it does with what the engine tells.
#include "frm_ad_placer.h"

#include "batch_runner.h"
#include "step_watchdog.h"
#include "web_browser_pane.h"
#include "window_batch.h"

namespace quillmoor {

void frmAdPlacer::buildEngine(const Flow& flow) {
    walkedFlow_ = flow;
    const QString home = homePageOf(QString::fromStdString(settings_.homePageAddress),
                                    settings_.homePageGiven, flow);
    engine_ = std::make_unique<PostingEngine>(
        state_, *WebBrowser1, *this, *workbook_, upperCase_, home.toStdString(),
        PostingEvents{
            .activity = [this](const std::string& line) { showActivity(line); },
            .stepFailed = [this](const StepFailure& failure) { stepFailed(failure); },
            .rowEnded = [this](const RowOutcome& outcome) { ledger_->rowEnded(outcome); },
            .publishing =
                [this](const RowOutcome& outcome) { return ledger_->rowPublishing(outcome); },
            .pageWalked =
                [this](std::int16_t row, const RehearsedPage& page) {
                    if (engine_->rehearsing())
                        rehearsal_.pageWalked(row, page);
                },
            .pageReached =
                [this](std::int16_t row, const std::string& page) {
                    // A counted flow's page runs its step at once: what the step
                    // does reaches the page once the page is kept.
                    if (runner_ != nullptr && runner_->keepsPages() && engine_->rehearsing() &&
                        walkedFlow_.counted)
                        runner_->keepPage(row, page, WebBrowser1->holdActions());
                    if (runner_ != nullptr)
                        runner_->pageReached(row, page);
                    if (batch_ != nullptr)
                        batch_->pageReached(row, page);
                },
            .keepPage =
                [this](std::int16_t row, const std::string& page, std::function<void()> goOn) {
                    if (runner_ != nullptr)
                        runner_->keepPage(row, page, std::move(goOn));
                    else
                        goOn();
                },
            .leftToUser =
                [this](std::int16_t row) {
                    if (runner_ != nullptr)
                        runner_->leftToUser(row);
                    if (batch_ != nullptr)
                        batch_->leftToUser(row);
                },
            .rehearsalEnded =
                [this](std::int16_t row, const std::string& stoppedBefore) {
                    rehearsalEnded(row, rehearsal_.reachedTheEnd(row, stoppedBefore), true);
                },
            .publishedInRehearsal =
                [this](const RowOutcome& outcome, const std::string& line) {
                    publishedInRehearsal(outcome, line);
                },
            .notice =
                [this](std::int16_t row, const std::string& line) {
                    const std::string text = "row " + std::to_string(row) + ": " + line;
                    showActivity(text);
                    if (runner_ != nullptr)
                        runner_->notice(row, text);
                },
            .homeReached =
                [this] {
                    if (runner_ != nullptr)
                        runner_->homeReached();
                }},
        settings_.unattended ? AfterStepFailure::HoldPosting : AfterStepFailure::KeepCounting,
        &std::chrono::system_clock::now, flow);
    engine_->setAd(ad_);
}

bool frmAdPlacer::takeChosenFlow() {
    if (!flowPending_)
        return true;
    // A posting or the way home belongs to the engine that began it.
    if (engine_->busy())
        return false;
    flowPending_ = false;
    buildEngine(cboPostingFlow->chosen().flow);
    watchdog_->watch(*engine_);
    showActivity("the next posting walks the flow \"" + walkedFlow_.name + "\"");
    return true;
}

void frmAdPlacer::startPosting() {
    takeChosenFlow();
    engine_->startPosting();
    watchdog_->rearm();
}

void frmAdPlacer::postRow(PostingRow row, PostingMode mode) {
    takeChosenFlow();
    engine_->startPosting(std::move(row), mode);
    watchdog_->rearm();
}

void frmAdPlacer::postTask(PostingRow row, FlowTask task, const std::string& address,
                           PostingMode mode) {
    takeChosenFlow();
    engine_->startTask(std::move(row), task, address, mode);
    watchdog_->rearm();
}

void frmAdPlacer::leavePosting(const std::string& reason) {
    engine_->leavePosting(reason);
    watchdog_->rearm();
}

void frmAdPlacer::rehearseCurrentRow() {
    takeChosenFlow();
    engine_->startPosting(PostingMode::Rehearse);
    watchdog_->rearm();
    selectTab(0);
}

bool frmAdPlacer::batchRuns() const {
    return runner_ != nullptr && runner_->running();
}

void frmAdPlacer::rehearsalEnded(std::int16_t row, const std::string& line, bool reachedTheEnd) {
    showActivity(line);
    if (batchRuns())
        runner_->rehearsalEnded(row, line, reachedTheEnd);
    else
        messages_.show(line, "Rehearsal", MessageIcon::Information);
}

void frmAdPlacer::publishedInRehearsal(const RowOutcome& outcome, const std::string& line) {
    // What the site took is the truth: on record and in the workbook, as a
    // batch would have it, so that no later batch posts the row again.
    workbook_->setStoring(true);
    ledger_->rowEnded(outcome);
    const std::string text = rehearsal_.publishedByMistake(outcome.row, line);
    showActivity(text);
    if (batchRuns())
        runner_->publishedInRehearsal(outcome.row, text);
    else
        messages_.show(text, "Rehearsal", MessageIcon::Exclamation);
}

void frmAdPlacer::stepFailed(const StepFailure& failure) {
    if (failure.row != 0 && engine_->rehearsing())
        rehearsalEnded(failure.row, rehearsal_.failed(failure), false);
    showActivity(failure.row == 0
                     ? failure.reason
                     : "row " + std::to_string(failure.row) + " failed: " + failure.reason);
    if (afterStepFailure)
        afterStepFailure(failure);
    if (runner_ != nullptr)
        runner_->stepFailed(failure);
}

void frmAdPlacer::rowEnded(const RowOutcome& outcome, bool durable) {
    std::string text =
        "row " + std::to_string(outcome.row) + " " + std::string(resultName(outcome.result));
    if (!outcome.reason.empty())
        text += ": " + outcome.reason;
    if (!durable)
        text += " (not saved: see the message)";
    showActivity(text);
}

} // namespace quillmoor
