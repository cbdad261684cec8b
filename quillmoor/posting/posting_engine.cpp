#include "posting_engine.h"

#include "trace/time_trace.h"

#include "ad_columns.h"
#include "address_pattern.h"
#include "element_selector.h"
#include "flow_condition.h"
#include "flow_placeholders.h"
#include "flow_verbs.h"
#include "page_text.h"
#include "placeholders.h"

#include <algorithm>
#include <iterator>

namespace quillmoor {
namespace {

// The page of a counted flow that the step counter's value runs; none for
// the home page and past the flow's last page.
const FlowPage* countedPage(const Flow& flow, PostingStep step) {
    const int index = static_cast<int>(step) - static_cast<int>(PostingStep::RegionPage);
    if (index < 0 || index >= static_cast<int>(flow.pages.size()))
        return nullptr;
    return &flow.pages[static_cast<std::size_t>(index)];
}

// Waiting is what these do, optional or not.
bool isWait(FlowVerb verb) {
    return verb == FlowVerb::WaitFor || verb == FlowVerb::WaitGone;
}

// How a rehearsal names an action: "tick: negotiable".
std::string actionText(const FlowAction& action) {
    const std::string_view key = flowVerbForm(action.verb).key;
    return action.target.empty() ? std::string(key) : std::string(key) + ": " + action.target;
}

} // namespace

PostingEngine::PostingEngine(PostingState& state, BrowserPane& browser,
                             const MainWindowControls& controls, WorkbookSource& workbook,
                             const CaseMapping& upperCase, std::string homePageAddress,
                             PostingEvents events, AfterStepFailure afterFailure, Clock clock,
                             Flow flow)
    : state_(state), browser_(browser), controls_(controls), workbook_(workbook),
      homePageAddress_(std::move(homePageAddress)), events_(std::move(events)),
      afterFailure_(afterFailure), clock_(std::move(clock)), flow_(std::move(flow)),
      flowColumns_(flowColumns(flow_)), page_(state, browser, upperCase, events_.activity) {}

void PostingEngine::onWindowLoad() {
    browser_.navigate(homePageAddress_);
    goingHome_ = true;
    state_.intStep = PostingStep::HomePage;
    placeAt(1);
}

void PostingEngine::onKeyDown(int keyCode) {
    if (!controls_.browserPaneIsActive())
        return;
    if (keyCode == kKeyF2)
        startPosting();
    else if (keyCode == kKeyF5)
        state_.blnHoldStep = true;
}

void PostingEngine::onDocumentComplete() {
    if (startPending_) {
        // The home page of the row's own browser profile: the posting starts
        // there, as F2 starts it on the page shown.
        if (!browser_.completingTopPage())
            return;
        startPending_ = false;
        goingHome_ = false;
        state_.setDocPage(browser_.document());
        state_.intStep = PostingStep::RegionPage;
        beginWalk();
        return;
    }
    // A recognised flow reads top-level pages only, and its counter stands
    // while a posting is under way: which page runs is the page's business.
    const bool counts = flow_.counted || (browser_.completingTopPage() && !posting_);
    RunStep();
    handRow_.reset();
    if (state_.blnHoldStep)
        state_.blnHoldStep = false;
    else if (counts)
        state_.intStep = nextStep(state_.intStep);
}

void PostingEngine::onPageLooked() {
    if (currentPage_ == nullptr || !posting_ ||
        (posting_->failure && afterFailure_ == AfterStepFailure::HoldPosting))
        return;
    state_.setDocPage(browser_.document());
    goOnWithPage();
}

void PostingEngine::placeAt(std::int16_t row) {
    state_.intCurrentRow = row;
    state_.lastRowReached = false;
}

std::int16_t PostingEngine::flowColumns(const Flow& flow) {
    std::int16_t highest = 0;
    const auto consider = [&](const std::string& text) {
        (void)splitPlaceholders(
            text, [](std::string_view) {},
            [&](std::string_view name) -> std::optional<PlaceholderError> {
                if (!flowValueNamed(name))
                    highest = std::max(highest, columnFromLetters(name).value_or(0));
                return std::nullopt;
            });
    };
    forEachAction(flow, [&](const FlowAction& action) {
        for (const std::string* text : placeholderTexts(action))
            consider(*text);
    });
    return highest;
}

AdDefaults PostingEngine::typedAd() const {
    if (ad_)
        return *ad_;
    return {{.title = controls_.text(TextControl::Title),
             .price = controls_.text(TextControl::Price),
             .text = controls_.text(TextControl::AdText),
             .location = controls_.text(TextControl::Location),
             .category = controls_.text(TextControl::AdCategory),
             .subCategory = controls_.text(TextControl::SubCategory)},
            controls_.sameAsCityValue() != CheckBoxValue::Clear};
}

std::optional<PostingRow> PostingEngine::readRow(std::int16_t row) {
    std::optional<PostingRow> read = workbook_.readRow(row, flowColumns_);
    if (!read)
        return std::nullopt;
    // A column the ad names beyond the ones read is read now.
    RowAdReading reading = readRowAd(
        typedAd(), workbook_.adColumns(), read->region, read->city,
        [&](std::int16_t column) {
            if (auto cell = read->cell(column))
                return cell;
            return workbook_.adCell(row, column);
        },
        workbook_.workbookFolder());
    read->ad = std::move(reading.ad);
    read->adProblems = std::move(reading.problems);
    return read;
}

void PostingEngine::startPosting(PostingMode mode) {
    if (!workbook_.requireWorksheet())
        return;
    if (state_.lastRowReached) {
        if (events_.activity)
            events_.activity("row " + std::to_string(state_.intCurrentRow) +
                             " was the last row there is: nothing more to post");
        return;
    }
    std::optional<PostingRow> row = readRow(state_.intCurrentRow);
    if (!row)
        return;
    // F2 on an empty city cell tells the user, as it always has.
    if (row->cityCell.empty()) {
        endPosting("started again at the " + pageName());
        state_.intStep = PostingStep::RegionPage;
        state_.strRegion.clear();
        workbook_.FetchCity(*row);
        return;
    }
    startPosting(std::move(*row), mode);
}

void PostingEngine::startPosting(PostingRow row, PostingMode mode) {
    startWalk(std::move(row), FlowTask::Post, {}, mode);
}

void PostingEngine::startTask(PostingRow row, FlowTask task, std::string postingAddress,
                              PostingMode mode) {
    startWalk(std::move(row), task, std::move(postingAddress), mode);
}

void PostingEngine::startWalk(PostingRow row, FlowTask task, std::string postingAddress,
                              PostingMode mode) {
    if (!workbook_.requireWorksheet())
        return;
    endPosting("started again at the " + pageName());
    goingHome_ = false;
    leftToUser_ = false;
    startPending_ = false;
    currentPage_ = nullptr;
    waitingOn_.clear();
    state_.intStep = PostingStep::RegionPage;
    state_.intCurrentRow = row.number;
    state_.strRegion = row.region;
    if (row.cityCell.empty())
        return;
    posting_ = Posting{.row = std::move(row),
                       .started = clock_(),
                       .address = std::move(postingAddress),
                       .mode = mode,
                       .task = task};
    const PostingRow& posted = posting_->row;
    trace::mark("posting row " + std::to_string(posted.number));
    // Without both names there is no link to follow: a batch would wait for
    // a page that was never asked for.
    if (posted.region.empty() || posted.city.empty()) {
        failAtHomePage("the city cell " + inQuotes(posted.cityCell) +
                       " does not read \"Region > City\"");
        return;
    }
    // The whole ad is built, and its pictures checked, before the site sees anything.
    if (!posted.adProblems.empty()) {
        failAtHomePage(problemReason(posted.adProblems));
        return;
    }
    // A row of another account posts from that account's own browser profile,
    // from its home page; a row without one from the user's own.
    if (posted.account != account_ && browser_.useAccount(posted.account)) {
        account_ = posted.account;
        goHome();
        startPending_ = true;
        state_.intStep = PostingStep::HomePage;
        return;
    }
    account_ = posted.account;
    beginWalk();
}

void PostingEngine::beginWalk() {
    if (!posting_ || posting_->task == FlowTask::Post) {
        if (auto missing = runActions(flow_.start))
            failAtHomePage(*missing);
        return;
    }
    // A task starts at the posting's own page on the site.
    const std::string id = postingIdOf(posting_->address);
    if (flow_.tasked(posting_->task).empty() || flow_.managePage.empty() || id.empty()) {
        failAtHomePage(id.empty()
                           ? "no posting ID in the recorded address " + inQuotes(posting_->address)
                           : "the flow " + inQuotes(flow_.name) + " has no " +
                                 inQuotes(flowTaskName(posting_->task)) + " pages");
        return;
    }
    browser_.navigate(manageAddress(flow_.managePage, id, homePageAddress_));
}

const PostingRow* PostingEngine::rowAtHand() {
    if (posting_)
        return &posting_->row;
    if (!handRow_ || handRow_->number != state_.intCurrentRow)
        handRow_ = readRow(state_.intCurrentRow);
    return handRow_ ? &*handRow_ : nullptr;
}

std::string PostingEngine::cellAtHand(std::int16_t column) {
    const PostingRow* row = rowAtHand();
    if (row == nullptr)
        return {};
    if (auto cell = row->cell(column))
        return *cell;
    return workbook_.adCell(row->number, column).value_or("");
}

void PostingEngine::RunStep() {
    state_.setDocPage(browser_.document());
    if (flow_.counted)
        runCountedPage();
    else
        runRecognisedPage();
}

void PostingEngine::runCountedPage() {
    leftToUser_ = false;
    const PostingStep step = state_.intStep;
    if (step == PostingStep::HomePage || step == PostingStep::HomeAfterPosting) {
        arriveHome();
        return;
    }
    // A batch does nothing more with a posting it is about to leave; and before
    // Start Placement there is no row to post, so pages the user loads change nothing.
    if (!workbook_.hasWorksheet() ||
        (posting_ && posting_->failure && afterFailure_ == AfterStepFailure::HoldPosting))
        return;
    const FlowPage* page = countedPage(flow_, step);
    if (page == nullptr)
        return;
    startPage(*page);
    if (page->outcome == FlowOutcome::Published && rehearsing()) {
        publishedInRehearsal(*page, RowResult::Published, {}, false);
        return;
    }
    if (page->outcome == FlowOutcome::Published)
        notePublished();
    if (auto missing = runActions(page->actions))
        noteFailure(std::string(stepName(step)), *missing);
    tellPageWalked();
    currentPage_ = nullptr;
}

void PostingEngine::runRecognisedPage() {
    // Frames are the page's own business.
    if (!browser_.completingTopPage())
        return;
    leftToUser_ = false;
    waitingOn_.clear();
    currentPage_ = nullptr;
    if (goingHome_) {
        arriveHome();
        return;
    }
    if (!workbook_.hasWorksheet() || !posting_ ||
        (posting_->failure && afterFailure_ == AfterStepFailure::HoldPosting))
        return;
    const FlowPage* page = recognisedPage();
    if (page == nullptr) {
        noteFailure("unrecognised page",
                    "no page of the flow " + inQuotes(flow_.name) + " is recognised here");
        return;
    }
    startPage(*page);
    if (page->outcome) {
        reachOutcome(*page);
        return;
    }
    if (rehearsing()) {
        keepPageThenLook();
        return;
    }
    goOnWithPage();
}

void PostingEngine::arriveHome() {
    goingHome_ = false;
    endPosting("came back to the home page unpublished");
    if (events_.homeReached)
        events_.homeReached();
}

void PostingEngine::keepPageThenLook() {
    if (!events_.keepPage || !posting_ || currentPage_ == nullptr) {
        browser_.lookAgain();
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    events_.keepPage(posting_->row.number, currentPage_->name, [this, alive, page = pagesReached_] {
        if (!alive.expired() && page == pagesReached_)
            browser_.lookAgain();
    });
}

const FlowPage* PostingEngine::recognisedPage() {
    const std::string address = browser_.address();
    // A task's own pages first; an edit goes on through the posting's.
    const FlowTask task = posting_ ? posting_->task : FlowTask::Post;
    std::vector<const FlowPage*> pages;
    for (const FlowPage& page : flow_.tasked(task))
        pages.push_back(&page);
    if (task == FlowTask::Edit)
        for (const FlowPage& page : flow_.pages)
            pages.push_back(&page);
    for (const FlowPage* each : pages) {
        const FlowPage& page = *each;
        const PageRecognition& when = page.recognise;
        if (!when.address.empty() && !addressMatches(when.address, address))
            continue;
        if (!when.text.empty() && !page_.Shows(when.text))
            continue;
        if (!when.element.empty()) {
            const auto selector = parseElementSelector(when.element);
            if (!selector || !page_.HoldsElement(*selector))
                continue;
        }
        return &page;
    }
    return nullptr;
}

void PostingEngine::goOnWithPage() {
    const std::vector<FlowAction>& actions = currentPage_->actions;
    while (resumeAt_ < actions.size()) {
        const FlowAction& action = actions[resumeAt_];
        ActionResult result = runAction(action);
        // A target the page's script has not put there yet is waited for; an
        // optional one is skipped at once, unless waiting is what it does.
        if (result.absent && result.missing && (!action.optional || isWait(action.verb))) {
            waitingOn_ = *result.missing;
            browser_.lookAgain();
            return;
        }
        waitingOn_.clear();
        if (result.missing && !action.optional) {
            // A recognised page stops at what it missed: what follows relies on it.
            noteFailure(currentPage_->name, *result.missing);
            tellPageWalked();
            currentPage_ = nullptr;
            return;
        }
        if (!result.done.empty() && posting_)
            posting_->walked.done.push_back(std::move(result.done));
        ++resumeAt_;
        if (result.lookBeforeNext) {
            browser_.lookAgain();
            return;
        }
        if (result.stop)
            return;
    }
    waitingOn_.clear();
    tellPageWalked();
}

std::string PostingEngine::pageName() const {
    if (flow_.counted)
        return std::string(stepName(state_.intStep));
    return currentPage_ != nullptr ? currentPage_->name : "page at " + browser_.address();
}

void PostingEngine::finishPosting() {
    if (!posting_)
        return;
    tellPageWalked();
    moveToNextRow(posting_->row.number);
    goHome();
    state_.intStep = PostingStep::HomeAfterPosting;
    // A counted flow's counter must still read so when the home page comes.
    if (flow_.counted)
        state_.blnHoldStep = true;
    currentPage_ = nullptr;
}

void PostingEngine::moveToNextRow(std::int16_t postingRow) {
    if (state_.intCurrentRow == postingRow)
        advanceRowCounter();
}

void PostingEngine::advanceRowCounter() {
    state_.lastRowReached = state_.intCurrentRow == INT16_MAX;
    state_.intCurrentRow = nextCount(state_.intCurrentRow);
}

void PostingEngine::startPage(const FlowPage& page) {
    currentPage_ = &page;
    resumeAt_ = 0;
    ++pagesReached_;
    if (posting_) {
        posting_->walked = {.page = page.name};
        posting_->walkedTold = false;
        if (events_.pageReached)
            events_.pageReached(posting_->row.number, page.name);
    }
}

void PostingEngine::tellPageWalked() {
    if (!posting_ || posting_->walkedTold)
        return;
    posting_->walkedTold = true;
    if (events_.pageWalked)
        events_.pageWalked(posting_->row.number, posting_->walked);
}

Missing PostingEngine::runActions(const std::vector<FlowAction>& actions) {
    // A counted page does all it can and tells the first thing it missed.
    Missing first;
    for (const FlowAction& action : actions) {
        ActionResult result = runAction(action);
        // An optional action whose target is not on the page is skipped.
        if (result.missing && action.optional)
            continue;
        if (result.missing && !first)
            first = std::move(result.missing);
        if (!result.done.empty() && posting_)
            posting_->walked.done.push_back(std::move(result.done));
        if (result.stop)
            break;
    }
    return first;
}

ActionResult PostingEngine::runAction(const FlowAction& action) {
    if (action.condition) {
        const FilledText value = fill(action.condition->value);
        if (value.missing)
            return {.missing = value.missing};
        if (conditionHolds(value.text) == action.condition->unless)
            return {.done = "skipped " + inQuotes(actionText(action)) + " (" +
                            (action.condition->unless ? "unless " : "if ") +
                            inQuotes(reportedValue(value.text)) + ")"};
    }
    const auto run = flowVerbForm(action.verb).run;
    if (action.otherTargets.empty() && action.otherGroups.empty())
        return run(*this, action);
    // Each way to find the target, in each group, in order: the first found wins.
    std::vector<std::string> targets{action.target};
    targets.insert(targets.end(), action.otherTargets.begin(), action.otherTargets.end());
    std::vector<std::string> groups{action.in};
    groups.insert(groups.end(), action.otherGroups.begin(), action.otherGroups.end());
    ActionResult lacking;
    std::vector<std::string> missed;
    for (std::size_t way = 0; way < targets.size(); ++way)
        for (const std::string& group : groups) {
            const std::string& target = targets[way];
            FlowAction attempt = action;
            attempt.target = target;
            attempt.in = group;
            if (way > 0 && !action.otherBy.empty())
                attempt.by = action.otherBy[way - 1];
            ActionResult result = run(*this, attempt);
            if (!result.absent) {
                if (!result.done.empty() && target != action.target)
                    result.done += " (instead of " + inQuotes(action.target) + ")";
                if (!result.done.empty() && group != action.in)
                    result.done +=
                        " (in " + inQuotes(group) + " instead of " + inQuotes(action.in) + ")";
                return result;
            }
            // What each way lacked, once each.
            if (result.missing &&
                std::find(missed.begin(), missed.end(), *result.missing) == missed.end())
                missed.push_back(*result.missing);
            lacking = std::move(result);
        }
    std::string reason;
    for (const std::string& each : missed)
        reason += (reason.empty() ? "" : "; ") + each;
    if (!reason.empty())
        lacking.missing = reason;
    return lacking;
}

void PostingEngine::sent(const std::string& how) {
    if (posting_)
        posting_->lastSent = how;
}

void PostingEngine::endRehearsalBefore(const std::string& press) {
    tellPageWalked();
    if (events_.rehearsalEnded)
        events_.rehearsalEnded(posting_->row.number, press);
    posting_->published = true; // reached the end: not a failure
    finishPosting();
}

bool PostingEngine::notePublishing() {
    return !posting_ || !events_.publishing ||
           events_.publishing(outcomeOf(*posting_, RowResult::Publishing));
}

std::vector<std::string> PostingEngine::picturesToSend() const {
    if (!posting_)
        return {};
    const std::vector<std::string>& pictures = posting_->row.ad.pictures;
    return {pictures.begin() + static_cast<std::ptrdiff_t>(posting_->picturesSent), pictures.end()};
}

void PostingEngine::picturesSent(std::size_t count) {
    if (posting_)
        posting_->picturesSent += count;
}

void PostingEngine::leaveToUser() {
    leftToUser_ = true;
    // A counted flow's counter goes on past the page: the failure names the page itself.
    leftPage_ = currentPage_ != nullptr ? currentPage_->name : pageName();
    if (posting_ && events_.leftToUser)
        events_.leftToUser(posting_->row.number);
}

Missing PostingEngine::readCity() {
    // A rehearsal reads the cells without marking them; pages walked by
    // hand read the current row's as they come.
    if (posting_)
        state_.strCity = rehearsing() ? posting_->row.city : workbook_.FetchCity(posting_->row);
    else
        state_.strCity = workbook_.FetchCity(state_.intCurrentRow);
    if (trimBlanks(state_.strCity).empty())
        return "no city in the city cell of row " + std::to_string(state_.intCurrentRow);
    return std::nullopt;
}

void PostingEngine::readEmail() {
    if (posting_)
        state_.strFromEMail =
            rehearsing() ? posting_->row.email : workbook_.FetchMailID(posting_->row);
    else
        state_.strFromEMail = workbook_.FetchMailID(state_.intCurrentRow);
}

// The home page is tested first because it is awaited even when no posting exists, as after
// leavePosting.
Wait PostingEngine::waitingFor() const {
    if (goingHome_)
        return Wait::Page;
    if (!posting_ || (posting_->failure && afterFailure_ == AfterStepFailure::HoldPosting))
        return Wait::Nothing;
    return leftToUser_ ? Wait::User : Wait::Page;
}

void PostingEngine::deadlinePassed(std::chrono::seconds limit) {
    const std::string within = " within " + std::to_string(limit.count()) + " s";
    if (goingHome_) {
        if (events_.stepFailed)
            events_.stepFailed({.row = 0,
                                .step = state_.intStep,
                                .page = std::string(stepName(PostingStep::HomePage)),
                                .reason = "the home page did not complete" + within + " on " +
                                          browser_.address()});
    } else if (waitingFor() != Wait::Nothing) {
        // A page waited on by its script is there and answering: it is not let go.
        const bool pageCame = leftToUser_ || !waitingOn_.empty();
        noteFailure(leftToUser_ ? leftPage_ : pageName(),
                    leftToUser_          ? "the verification word was not submitted" + within
                    : waitingOn_.empty() ? "the page did not complete" + within
                                         : waitingOn_ + within,
                    !pageCame);
    }
}

void PostingEngine::windowClosing() {
    endPosting("the window closed at the " + pageName());
}

void PostingEngine::leavePosting(const std::string& reason) {
    if (posting_ && posting_->failure && posting_->failure->timedOut)
        browser_.abandonPage();
    endPosting(reason.empty() ? "left at the " + pageName() : reason);
    leftToUser_ = false;
    currentPage_ = nullptr;
    waitingOn_.clear();
    goHome();
    state_.intStep = PostingStep::HomeAfterPosting;
}

void PostingEngine::failAtHomePage(const std::string& what) {
    noteFailure(std::string(stepName(PostingStep::HomePage)), what, false, false,
                PostingStep::HomePage);
}

void PostingEngine::noteFailure(const std::string& page, const std::string& what, bool timedOut,
                                bool endsBatch, std::optional<PostingStep> step) {
    // Outside a posting a step finding nothing is no one's business.
    if (!posting_)
        return;
    // The page that failed is told by its failure, not as walked.
    posting_->walkedTold = true;
    posting_->failure = StepFailure{.row = posting_->row.number,
                                    .step = step.value_or(state_.intStep),
                                    .page = page,
                                    .reason = page + ": " + what + " on " + browser_.address(),
                                    .timedOut = timedOut,
                                    .endsBatch = endsBatch};
    if (events_.stepFailed)
        events_.stepFailed(*posting_->failure);
}

void PostingEngine::notePublished(RowResult result, const std::string& words) {
    if (!posting_ || posting_->published)
        return;
    posting_->published = true;
    if (events_.rowEnded)
        events_.rowEnded(takenOutcome(result, words));
}

RowOutcome PostingEngine::takenOutcome(RowResult result, const std::string& words) {
    RowOutcome outcome = outcomeOf(*posting_, result);
    if (result == RowResult::Awaiting)
        outcome.reason = words;
    // What a posting out there was filled with, so that a change to the row
    // is seen later; an awaiting one goes out as it is once confirmed.
    if (result == RowResult::Published || result == RowResult::Updated ||
        result == RowResult::Awaiting)
        outcome.digest = digestOf(posting_->row);
    return outcome;
}

void PostingEngine::endPosting(const std::string& reasonIfUnfailed) {
    if (!posting_)
        return;
    tellPageWalked();
    // A rehearsal leaves nothing on record; a failed one moves on to the next row.
    if (rehearsing()) {
        if (!posting_->published)
            moveToNextRow(posting_->row.number);
        posting_.reset();
        return;
    }
    if (!posting_->published && events_.rowEnded) {
        RowOutcome outcome = outcomeOf(*posting_, RowResult::Failed);
        if (!posting_->failure)
            outcome.reason = reasonIfUnfailed;
        events_.rowEnded(outcome);
    }
    posting_.reset();
}

void PostingEngine::goHome() {
    browser_.navigate(homePageAddress_);
    goingHome_ = true;
}

RowOutcome PostingEngine::outcomeOf(const Posting& posting, RowResult result) const {
    RowOutcome outcome{.result = result,
                       .workbook = workbook_.workbookPath(),
                       .row = posting.row.number,
                       .region = posting.row.region,
                       .city = posting.row.city,
                       .email = posting.row.email,
                       .step = state_.intStep,
                       .page = pageName(),
                       .started = posting.started,
                       .ended = clock_()};
    if (namesThePosting(result))
        outcome.address = posting.address.empty() ? browser_.address() : posting.address;
    if (posting.task != FlowTask::Post)
        outcome.task = std::string(flowTaskName(posting.task));
    if (posting.failure) {
        outcome.step = posting.failure->step;
        outcome.page = posting.failure->page;
        outcome.reason = posting.failure->reason;
    }
    return outcome;
}

} // namespace quillmoor
