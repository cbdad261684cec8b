#include "posting_engine.h"

#include "trace/time_trace.h"

#include "ad_columns.h"
#include "element_selector.h"
#include "flow_condition.h"
#include "flow_placeholders.h"
#include "flow_verbs.h"
#include "leading_number.h"
#include "page_text.h"
#include "placeholders.h"

#include <algorithm>
#include <iterator>

namespace quillmoor {
namespace {

std::string noLink(std::string_view text) {
    return "no http(s) link with the text " + inQuotes(text);
}

// The page of a counted flow that the step counter's value runs; none for
// the home page and past the flow's last page.
const FlowPage* countedPage(const Flow& flow, PostingStep step) {
    const int index = static_cast<int>(step) - static_cast<int>(PostingStep::RegionPage);
    if (index < 0 || index >= static_cast<int>(flow.pages.size()))
        return nullptr;
    return &flow.pages[static_cast<std::size_t>(index)];
}

// Long values are cut, and put on one line, in what a rehearsal reports.
std::string shortened(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return cutAtCharacter(line, 40);
}

constexpr const char* kAccountHeading = "Account";

// Waiting is what these do, optional or not.
bool isWait(FlowVerb verb) {
    return verb == FlowVerb::WaitFor || verb == FlowVerb::WaitGone;
}

// How a rehearsal names an action: "tick: negotiable".
std::string actionText(const FlowAction& action) {
    const std::string_view key = flowVerbForm(action.verb).key;
    return action.target.empty() ? std::string(key) : std::string(key) + ": " + action.target;
}

std::string namesInQuotes(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " nor " : ", ") + inQuotes(names[i]);
    return text;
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
      page_(state, browser, upperCase, events_.activity) {}

void PostingEngine::onWindowLoad() {
    browser_.navigate(homePageAddress_);
    goingHome_ = true;
    state_.intStep = PostingStep::HomePage;
    state_.intCurrentRow = 1;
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
        if (auto missing = runActions(flow_.start))
            failAtHomePage(*missing);
        return;
    }
    // A recognised flow reads top-level pages only, and its counter stands
    // while a posting is under way: which page runs is the page's business.
    const bool counts = flow_.counted || (browser_.completingTopPage() && !posting_);
    RunStep();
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

void PostingEngine::startPosting() {
    if (!workbook_.requireWorksheet())
        return;
    if (rowsExhausted_) {
        if (events_.activity)
            events_.activity("row " + std::to_string(state_.intCurrentRow) +
                             " was the last row there is: nothing more to post");
        return;
    }
    endPosting("started again at the " + pageName());
    goingHome_ = false;
    leftToUser_ = false;
    startPending_ = false;
    currentPage_ = nullptr;
    waitingOn_.clear();
    state_.intStep = PostingStep::RegionPage;
    state_.strRegion = workbook_.FetchRegion(state_.intCurrentRow);
    // An empty cell has been told to the user; one that cannot be read too.
    const auto cells = workbook_.peekRow(state_.intCurrentRow);
    if (!cells || cells->cityCell.empty())
        return;
    posting_ = Posting{.row = state_.intCurrentRow,
                       .region = state_.strRegion,
                       .started = clock_(),
                       .mode = mode_};
    trace::mark("posting row " + std::to_string(posting_->row));
    // Without both names there is no link to follow: a batch would wait for
    // a page that was never asked for.
    if (cells->region.empty() || cells->city.empty()) {
        posting_->city = cells->city;
        failAtHomePage("the city cell " + inQuotes(cells->cityCell) +
                       " does not read \"Region > City\"");
        return;
    }
    // The whole ad is built, and its pictures checked, before the site sees anything.
    RowAdReading reading = readAd(state_.intCurrentRow, cells->region, cells->city);
    if (!reading.problems.empty()) {
        failAtHomePage(problemReason(reading.problems));
        return;
    }
    posting_->ad = std::move(reading.ad);
    // A row of another account posts from that account's own browser profile,
    // from its home page; a row without one from the user's own.
    const auto column = workbook_.headingColumn(kAccountHeading);
    const std::string account(
        trimBlanks(column ? workbook_.adCell(state_.intCurrentRow, *column).value_or("") : ""));
    if (account != account_ && browser_.useAccount(account)) {
        account_ = account;
        goHome();
        startPending_ = true;
        state_.intStep = PostingStep::HomePage;
        return;
    }
    account_ = account;
    if (auto missing = runActions(flow_.start))
        failAtHomePage(*missing);
}

RowAdReading PostingEngine::readAd(std::int16_t row, const std::string& region,
                                   const std::string& city) {
    const AdDefaults typed{.title = controls_.text(TextControl::Title),
                           .price = controls_.text(TextControl::Price),
                           .text = controls_.text(TextControl::AdText),
                           .location = controls_.text(TextControl::Location),
                           .category = controls_.text(TextControl::AdCategory),
                           .subCategory = controls_.text(TextControl::SubCategory),
                           .locationIsCity = controls_.sameAsCityValue() != CheckBoxValue::Clear};
    return readRowAd(
        typed, workbook_.adColumns(), region, city,
        [this, row](std::int16_t column) { return workbook_.adCell(row, column); },
        workbook_.workbookFolder());
}

PostingEngine::Missing PostingEngine::withAd(const std::function<Missing(const RowAd&)>& use) {
    if (posting_)
        return use(posting_->ad);
    const RowAdReading reading = readAd(state_.intCurrentRow, state_.strRegion, state_.strCity);
    if (!reading.problems.empty())
        return problemReason(reading.problems);
    return use(reading.ad);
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
        goingHome_ = false;
        if (step == PostingStep::HomeAfterPosting)
            endPosting("came back to the home page unpublished");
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
        goingHome_ = false;
        endPosting("came back to the home page unpublished");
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

void PostingEngine::keepPageThenLook() {
    if (!events_.keepPage || !posting_ || currentPage_ == nullptr) {
        browser_.lookAgain();
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    events_.keepPage(posting_->row, currentPage_->name, [this, alive, page = pagesReached_] {
        if (!alive.expired() && page == pagesReached_)
            browser_.lookAgain();
    });
}

const FlowPage* PostingEngine::recognisedPage() {
    const std::string address = browser_.address();
    for (const FlowPage& page : flow_.pages) {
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
        if (result.look != ActionResult::Look::No) {
            if (result.look == ActionResult::Look::Next)
                ++resumeAt_;
            browser_.lookAgain();
            return;
        }
        ++resumeAt_;
        if (result.stop)
            return;
    }
    waitingOn_.clear();
    tellPageWalked();
}

void PostingEngine::reachOutcome(const FlowPage& page) {
    bool found = false;
    const std::string words = siteWords(page, found);
    // A rehearsal that got here went past a press the flow did not mark: what
    // the site took is recorded as the truth, and nothing more is posted.
    if (rehearsing() &&
        (page.outcome == FlowOutcome::Published || page.outcome == FlowOutcome::Awaiting)) {
        publishedInRehearsal(page,
                             page.outcome == FlowOutcome::Published ? RowResult::Published
                                                                    : RowResult::Awaiting,
                             words, found);
        return;
    }
    switch (*page.outcome) {
    case FlowOutcome::Published:
        if (found)
            posting_->address = words;
        else if (!page.words.empty() && events_.notice)
            events_.notice(posting_->row, "no " + namesInQuotes(page.words) +
                                              " on the page: its own address was recorded");
        notePublished();
        finishPosting();
        break;
    case FlowOutcome::Awaiting:
        posting_->published = true;
        if (events_.rowEnded) {
            RowOutcome outcome = outcomeOf(*posting_, RowResult::Awaiting);
            outcome.reason = words;
            events_.rowEnded(outcome);
        }
        finishPosting();
        break;
    case FlowOutcome::Refused:
        noteFailure(page.name, "the site refused the form: " + words);
        break;
    case FlowOutcome::Limited:
        noteFailure(page.name, "the site takes no more postings for now: " + words, false, true);
        break;
    }
}

void PostingEngine::publishedInRehearsal(const FlowPage& page, RowResult result,
                                         const std::string& words, bool found) {
    if (!posting_ || posting_->published)
        return;
    posting_->published = true;
    if (result == RowResult::Published && found)
        posting_->address = words;
    RowOutcome outcome = outcomeOf(*posting_, result);
    if (result == RowResult::Awaiting)
        outcome.reason = words;
    const std::string line =
        "the rehearsal reached " + inQuotes(page.name) +
        (posting_->lastSent.empty() ? "" : " after " + posting_->lastSent) + ": " +
        (result == RowResult::Published ? "the site has published this row"
                                        : "the site holds this row until its e-mail is confirmed") +
        "; mark that press \"publishes: true\"";
    if (events_.publishedInRehearsal)
        events_.publishedInRehearsal(outcome, line);
    finishPosting();
}

std::string PostingEngine::siteWords(const FlowPage& page, bool& found) {
    std::string words;
    found = false;
    for (const std::string& each : page.words) {
        const auto selector = parseElementSelector(each);
        Element* element = selector ? page_.FindElement(*selector) : nullptr;
        if (element == nullptr)
            continue;
        // A published page's link is the posting's own address.
        const bool link = page.outcome == FlowOutcome::Published &&
                          equalIgnoringAsciiCase(element->tagName(), "A") &&
                          !element->href().empty();
        words = link ? element->href() : element->text();
        found = true;
        break;
    }
    if (!found)
        words = state_.docPage().text();
    // One line of at most a few hundred characters: it goes into a cell.
    std::string line;
    bool blank = false;
    for (const char c : words) {
        const bool isBlank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (isBlank) {
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return cutAtCharacter(line, 300);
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
    moveToNextRow(posting_->row);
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
    rowsExhausted_ = state_.intCurrentRow == INT16_MAX;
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
            events_.pageReached(posting_->row, page.name);
    }
}

void PostingEngine::tellPageWalked() {
    if (!posting_ || posting_->walkedTold)
        return;
    posting_->walkedTold = true;
    if (events_.pageWalked)
        events_.pageWalked(posting_->row, posting_->walked);
}

PostingEngine::Missing PostingEngine::runActions(const std::vector<FlowAction>& actions) {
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

PostingEngine::ActionResult PostingEngine::runAction(const FlowAction& action) {
    if (action.condition) {
        const FilledText value = fill(action.condition->value);
        if (value.missing)
            return {.missing = value.missing};
        if (conditionHolds(value.text) == action.condition->unless)
            return {.done = "skipped " + inQuotes(actionText(action)) + " (" +
                            (action.condition->unless ? "unless " : "if ") +
                            inQuotes(shortened(value.text)) + ")"};
    }
    if (action.otherTargets.empty() && action.otherGroups.empty())
        return runVerb(action);
    // Each way to find the target, in each group, in order: the first found wins.
    std::vector<std::string> targets{action.target};
    targets.insert(targets.end(), action.otherTargets.begin(), action.otherTargets.end());
    std::vector<std::string> groups{action.in};
    groups.insert(groups.end(), action.otherGroups.begin(), action.otherGroups.end());
    ActionResult lacking;
    std::vector<std::string> missed;
    for (const std::string& target : targets)
        for (const std::string& group : groups) {
            FlowAction attempt = action;
            attempt.target = target;
            attempt.in = group;
            ActionResult result = runVerb(attempt);
            if (!result.absent) {
                if (!result.done.empty() && target != action.target)
                    result.done += " (instead of " + inQuotes(action.target) + ")";
                if (!result.done.empty() && group != action.in)
                    result.done +=
                        " (in " + inQuotes(group) + " instead of " + inQuotes(action.in) + ")";
                return result;
            }
            if (result.missing)
                missed.push_back(*result.missing);
            lacking = std::move(result);
        }
    // What each way lacked, once each.
    std::string reason;
    for (std::size_t i = 0; i < missed.size(); ++i)
        if (std::find(missed.begin(), missed.begin() + static_cast<std::ptrdiff_t>(i), missed[i]) ==
            missed.begin() + static_cast<std::ptrdiff_t>(i))
            reason += (reason.empty() ? "" : "; ") + missed[i];
    if (!reason.empty())
        lacking.missing = reason;
    return lacking;
}

PostingEngine::ActionResult PostingEngine::runVerb(const FlowAction& action) {
    // Each verb's page operation; a new verb is one more row.
    static constexpr struct {
        FlowVerb verb;
        ActionResult (PostingEngine::*run)(const FlowAction&);
    } kVerbs[] = {
        {FlowVerb::FollowLink, &PostingEngine::followLinkAction},
        {FlowVerb::SetField, &PostingEngine::setFieldAction},
        {FlowVerb::ChooseOption, &PostingEngine::chooseOptionAction},
        {FlowVerb::ChooseRadio, &PostingEngine::chooseRadioAction},
        {FlowVerb::Tick, &PostingEngine::tickAction},
        {FlowVerb::Clear, &PostingEngine::clearAction},
        {FlowVerb::Press, &PostingEngine::pressAction},
        {FlowVerb::WaitFor, &PostingEngine::waitForAction},
        {FlowVerb::WaitGone, &PostingEngine::waitGoneAction},
        {FlowVerb::UploadPictures, &PostingEngine::uploadPicturesAction},
        {FlowVerb::LeaveToUser, &PostingEngine::leaveToUserAction},
        {FlowVerb::GoHome, &PostingEngine::goHomeAction},
        {FlowVerb::NextRow, &PostingEngine::nextRowAction},
        {FlowVerb::ReadCity, &PostingEngine::readCityAction},
        {FlowVerb::ReadEmail, &PostingEngine::readEmailAction},
    };
    for (const auto& entry : kVerbs)
        if (entry.verb == action.verb)
            return (this->*entry.run)(action);
    return {.missing =
                "this program cannot " + inQuotes(flowVerbForm(action.verb).key) + " on a page yet",
            .stop = true};
}

PostingEngine::FilledText PostingEngine::fill(const std::string& text) {
    FilledText filled;
    const auto literal = [&filled](std::string_view part) { filled.text += part; };
    // One of the ad's own fields, from the posting or, walked by hand, the current row.
    const auto fromAd = [&](auto field) -> std::optional<PlaceholderError> {
        const Missing problem = withAd([&](const RowAd& ad) -> Missing {
            filled.text += field(ad);
            return std::nullopt;
        });
        if (problem)
            return PlaceholderError{*problem};
        return std::nullopt;
    };
    const auto placeholder = [&](std::string_view name) -> std::optional<PlaceholderError> {
        const std::optional<FlowValue> value = flowValueNamed(name);
        if (!value) {
            // A column's letters, or any heading of the headings row: the row's cell there.
            std::optional<std::int16_t> column = columnFromLetters(name);
            if (!column)
                column = workbook_.headingColumn(name);
            if (!column)
                return PlaceholderError{"the placeholder " +
                                        inQuotes("{" + std::string(name) + "}") +
                                        " names nothing (no such heading)"};
            const std::int16_t row = posting_ ? posting_->row : state_.intCurrentRow;
            filled.text += workbook_.adCell(row, *column).value_or("");
            return std::nullopt;
        }
        switch (*value) {
        case FlowValue::Region:
            filled.text += state_.strRegion;
            break;
        case FlowValue::City:
            filled.text += state_.strCity;
            break;
        case FlowValue::Email:
            filled.text += state_.strFromEMail;
            break;
        case FlowValue::Title:
            return fromAd([](const RowAd& ad) { return ad.title; });
        case FlowValue::Price:
            return fromAd(
                [](const RowAd& ad) { return formatPlainNumber(readLeadingNumber(ad.price)); });
        case FlowValue::Text:
            return fromAd([](const RowAd& ad) { return ad.text; });
        case FlowValue::Location:
            return fromAd([](const RowAd& ad) { return ad.location; });
        case FlowValue::Category:
            return fromAd([](const RowAd& ad) { return ad.category; });
        case FlowValue::SubCategory:
            return fromAd([](const RowAd& ad) { return ad.subCategory; });
        case FlowValue::ReplyOptions:
            filled.text += controls_.text(TextControl::ReplyOptions);
            break;
        case FlowValue::PictureCount:
            return fromAd([](const RowAd& ad) { return std::to_string(ad.pictures.size()); });
        }
        return std::nullopt;
    };
    if (auto error = splitPlaceholders(text, literal, placeholder))
        filled.missing = error->reason;
    return filled;
}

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
        noteFailure(pageName(),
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
    posting_->failure = StepFailure{.row = posting_->row,
                                    .step = step.value_or(state_.intStep),
                                    .page = page,
                                    .reason = page + ": " + what + " on " + browser_.address(),
                                    .timedOut = timedOut,
                                    .endsBatch = endsBatch};
    if (events_.stepFailed)
        events_.stepFailed(*posting_->failure);
}

void PostingEngine::notePublished() {
    if (!posting_ || posting_->published)
        return;
    posting_->published = true;
    if (events_.rowEnded)
        events_.rowEnded(outcomeOf(*posting_, RowResult::Published));
}

void PostingEngine::endPosting(const std::string& reasonIfUnfailed) {
    if (!posting_)
        return;
    tellPageWalked();
    // A rehearsal leaves nothing on record; a failed one moves on to the next row.
    if (rehearsing()) {
        if (!posting_->published)
            moveToNextRow(posting_->row);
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
                       .row = posting.row,
                       .region = posting.region,
                       .city = posting.city,
                       .email = posting.email,
                       .step = state_.intStep,
                       .page = pageName(),
                       .started = posting.started,
                       .ended = clock_()};
    if (result == RowResult::Published)
        outcome.address = posting.address.empty() ? browser_.address() : posting.address;
    if (posting.failure) {
        outcome.step = posting.failure->step;
        outcome.page = posting.failure->page;
        outcome.reason = posting.failure->reason;
    }
    return outcome;
}

PostingEngine::Missing PostingEngine::followLink(const std::string& text) {
    if (page_.FollowLink(text))
        return std::nullopt;
    return noLink(text);
}

PostingEngine::ActionResult PostingEngine::followLinkAction(const FlowAction& action) {
    FilledText text = fill(action.target);
    if (text.missing)
        return {.missing = text.missing, .stop = true};
    if (Missing missing = followLink(text.text))
        return {.missing = std::move(missing), .absent = true};
    if (posting_)
        posting_->lastSent = "following " + inQuotes(text.text);
    return {.done = "followed " + inQuotes(text.text)};
}

PostingEngine::ActionResult PostingEngine::setFieldAction(const FlowAction& action) {
    FilledText value = fill(action.value);
    if (value.missing)
        return {.missing = value.missing};
    if (!page_.SetFieldValue(action.target, value.text))
        return {.missing = "no field named " + inQuotes(action.target), .absent = true};
    return {.done = "filled " + action.target + " with " + inQuotes(shortened(value.text))};
}

PostingEngine::ActionResult PostingEngine::chooseOptionAction(const FlowAction& action) {
    return chooseAction(action, &PageOperations::ChooseOption);
}

PostingEngine::ActionResult PostingEngine::chooseRadioAction(const FlowAction& action) {
    return chooseAction(action, &PageOperations::ChooseRadio);
}

PostingEngine::ActionResult PostingEngine::chooseAction(const FlowAction& action, Choose choose) {
    FilledText wanted = fill(action.target);
    if (wanted.missing)
        return {.missing = wanted.missing};
    std::string lacked;
    const auto chosen = (page_.*choose)(
        action.in, wanted.text,
        action.by == FlowMatch::Value ? ChoiceLookup::ByValue : ChoiceLookup::ByText, lacked);
    if (!chosen)
        return {.missing = lacked, .absent = true};
    return {.done = "chose " + inQuotes(*chosen)};
}

PostingEngine::ActionResult PostingEngine::tickAction(const FlowAction& action) {
    if (!page_.SetChecked(action.target, true))
        return {.missing = "no checkbox named " + inQuotes(action.target), .absent = true};
    return {.done = "ticked " + action.target};
}

PostingEngine::ActionResult PostingEngine::clearAction(const FlowAction& action) {
    if (!page_.SetChecked(action.target, false))
        return {.missing = "no checkbox named " + inQuotes(action.target), .absent = true};
    return {.done = "cleared " + action.target};
}

PostingEngine::ActionResult PostingEngine::pressAction(const FlowAction& action) {
    static constexpr struct {
        FlowMatch by;
        ButtonLookup lookup;
        const char* lacking;
    } kWays[] = {{FlowMatch::Name, ButtonLookup::ByName, "no button named "},
                 {FlowMatch::Value, ButtonLookup::ByValue, "no button of the value "},
                 {FlowMatch::Caption, ButtonLookup::ByCaption, "no button captioned "}};
    const auto& way = *std::find_if(std::begin(kWays), std::end(kWays) - 1,
                                    [&](const auto& entry) { return entry.by == action.by; });
    // Neither a rehearsal's end nor the record's note before a press that is not there.
    if (!page_.HoldsButton(action.target, way.lookup))
        return {.missing = way.lacking + inQuotes(action.target), .absent = true};
    // A rehearsal ends here, with the ad unpublished.
    if (action.publishes && rehearsing()) {
        tellPageWalked();
        if (events_.rehearsalEnded)
            events_.rehearsalEnded(posting_->row, action.target);
        posting_->published = true; // reached the end: not a failure
        finishPosting();
        return {.stop = true};
    }
    // A sudden end between this press and the confirmation leaves the ad on record.
    if (action.publishes && posting_ && events_.publishing &&
        !events_.publishing(outcomeOf(*posting_, RowResult::Publishing)))
        return {.missing = "the run record could not say the row is being published, so it was not",
                .stop = true};
    page_.PressButton(action.target, way.lookup);
    if (posting_)
        posting_->lastSent = "pressing " + inQuotes(action.target);
    return {.done = "pressed " + inQuotes(action.target)};
}

PostingEngine::ActionResult PostingEngine::waitForAction(const FlowAction& action) {
    return waitAction(action, false);
}

PostingEngine::ActionResult PostingEngine::waitGoneAction(const FlowAction& action) {
    return waitAction(action, true);
}

PostingEngine::ActionResult PostingEngine::waitAction(const FlowAction& action, bool untilGone) {
    FilledText target = fill(action.target);
    if (target.missing)
        return {.missing = target.missing};
    bool shows = false;
    if (action.by == FlowMatch::Element) {
        const auto selector = parseElementSelector(target.text);
        if (!selector)
            return {.missing = inQuotes(target.text) + " names no element"};
        shows = page_.ShowsElement(*selector);
    } else {
        shows = page_.Shows(target.text);
    }
    if (shows != untilGone)
        return {};
    // Within the page's deadline: the page is read again until it does.
    return {.missing = "the page did not " + std::string(untilGone ? "lose " : "show ") +
                       inQuotes(target.text),
            .absent = true};
}

PostingEngine::ActionResult PostingEngine::uploadPicturesAction(const FlowAction& action) {
    if (!posting_ || posting_->picturesSent == posting_->ad.pictures.size())
        return {};
    const std::vector<std::string>& pictures = posting_->ad.pictures;
    Element* input = page_.FileInput(action.target);
    if (input == nullptr)
        return {.missing =
                    "no file input for the picture " + inQuotes(pictures[posting_->picturesSent]),
                .absent = true,
                .stop = true};
    // An input that takes several gets them all at once, and the page sends
    // them by itself: the page is read again before it goes on.
    if (input->multiple()) {
        std::vector<std::string> rest(
            pictures.begin() + static_cast<std::ptrdiff_t>(posting_->picturesSent), pictures.end());
        input->chooseFiles(rest);
        posting_->picturesSent = pictures.size();
        return {.look = ActionResult::Look::Next,
                .done = "chose " + std::to_string(rest.size()) + " picture(s)"};
    }
    const std::string& path = pictures[posting_->picturesSent];
    input->chooseFile(path);
    ++posting_->picturesSent;
    // The page comes back with the picture: the same step then sends the next.
    state_.blnHoldStep = true;
    return {.stop = true, .done = "chose " + inQuotes(path)};
}

PostingEngine::ActionResult PostingEngine::leaveToUserAction(const FlowAction& action) {
    // Where the site asks for its verification word, the user types it and submits.
    bool holds = false;
    if (action.by == FlowMatch::Element) {
        const auto selector = parseElementSelector(action.target);
        holds = selector && page_.HoldsElement(*selector);
    } else {
        holds = page_.HoldsInputNamed(action.target);
    }
    // Not a failure: the page has nothing for the user (another way may find it).
    if (!holds)
        return {.absent = true};
    leftToUser_ = true;
    if (posting_ && events_.leftToUser)
        events_.leftToUser(posting_->row);
    return {.stop = true, .done = "left to the user"};
}

PostingEngine::ActionResult PostingEngine::goHomeAction(const FlowAction&) {
    goHome();
    return {};
}

PostingEngine::ActionResult PostingEngine::nextRowAction(const FlowAction&) {
    advanceRowCounter();
    return {};
}

PostingEngine::ActionResult PostingEngine::readCityAction(const FlowAction&) {
    // A rehearsal reads the cells without marking them.
    if (rehearsing()) {
        const auto cells = workbook_.peekRow(state_.intCurrentRow);
        state_.strCity = cells ? cells->city : std::string();
    } else {
        state_.strCity = workbook_.FetchCity(state_.intCurrentRow);
    }
    if (posting_)
        posting_->city = state_.strCity;
    if (trimBlanks(state_.strCity).empty())
        return {.missing =
                    "no city in the city cell of row " + std::to_string(state_.intCurrentRow),
                .stop = true};
    return {};
}

PostingEngine::ActionResult PostingEngine::readEmailAction(const FlowAction&) {
    if (rehearsing()) {
        const auto cells = workbook_.peekRow(state_.intCurrentRow);
        state_.strFromEMail = cells ? cells->email : std::string();
    } else {
        state_.strFromEMail = workbook_.FetchMailID(state_.intCurrentRow);
    }
    if (posting_)
        posting_->email = state_.strFromEMail;
    return {};
}

} // namespace quillmoor
