#include "posting_engine.h"

#include "ad_columns.h"
#include "flow_placeholders.h"
#include "flow_verbs.h"
#include "leading_number.h"
#include "page_text.h"
#include "placeholders.h"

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
    RunStep();
    if (state_.blnHoldStep)
        state_.blnHoldStep = false;
    else
        state_.intStep = nextStep(state_.intStep);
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
    endPosting("started again at the " + std::string(stepName(state_.intStep)));
    goingHome_ = false;
    leftToUser_ = false;
    state_.intStep = PostingStep::RegionPage;
    state_.strRegion = workbook_.FetchRegion(state_.intCurrentRow);
    // An empty cell has been told to the user; one that cannot be read too.
    const auto cells = workbook_.peekRow(state_.intCurrentRow);
    if (!cells || cells->cityCell.empty())
        return;
    posting_ =
        Posting{.row = state_.intCurrentRow, .region = state_.strRegion, .started = clock_()};
    // Without both names there is no link to follow: a batch would wait for
    // a page that was never asked for.
    if (cells->region.empty() || cells->city.empty()) {
        posting_->city = cells->city;
        noteFailure(PostingStep::HomePage, "the city cell " + inQuotes(cells->cityCell) +
                                               " does not read \"Region > City\"");
        return;
    }
    // The whole ad is built, and its pictures checked, before the site sees anything.
    RowAdReading reading = readAd(state_.intCurrentRow, cells->region, cells->city);
    if (!reading.problems.empty()) {
        noteFailure(PostingStep::HomePage, problemReason(reading.problems));
        return;
    }
    posting_->ad = std::move(reading.ad);
    if (auto missing = runActions(flow_.start))
        noteFailure(PostingStep::HomePage, *missing);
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
    if (page->outcome == FlowOutcome::Published)
        notePublished();
    if (auto missing = runActions(page->actions))
        noteFailure(step, *missing);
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
        if (result.stop)
            break;
    }
    return first;
}

PostingEngine::ActionResult PostingEngine::runAction(const FlowAction& action) {
    // Each verb's page operation; a new verb is one more row.
    static constexpr struct {
        FlowVerb verb;
        ActionResult (PostingEngine::*run)(const FlowAction&);
    } kVerbs[] = {
        {FlowVerb::FollowLink, &PostingEngine::followLinkAction},
        {FlowVerb::SetField, &PostingEngine::setFieldAction},
        {FlowVerb::Press, &PostingEngine::pressAction},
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
                                .reason = "the home page did not complete" + within + " on " +
                                          browser_.address()});
    } else if (waitingFor() != Wait::Nothing) {
        noteFailure(state_.intStep,
                    leftToUser_ ? "the verification word was not submitted" + within
                                : "the page did not complete" + within,
                    !leftToUser_);
    }
}

void PostingEngine::windowClosing() {
    endPosting("the window closed at the " + std::string(stepName(state_.intStep)));
}

void PostingEngine::leavePosting(const std::string& reason) {
    if (posting_ && posting_->failure && posting_->failure->timedOut)
        browser_.abandonPage();
    endPosting(reason.empty() ? "left at the " + std::string(stepName(state_.intStep)) : reason);
    leftToUser_ = false;
    goHome();
    state_.intStep = PostingStep::HomeAfterPosting;
}

void PostingEngine::noteFailure(PostingStep step, const std::string& what, bool timedOut) {
    // Outside a posting a step finding nothing is no one's business.
    if (!posting_)
        return;
    posting_->failure = StepFailure{.row = posting_->row,
                                    .step = step,
                                    .reason = std::string(stepName(step)) + ": " + what + " on " +
                                              browser_.address(),
                                    .timedOut = timedOut};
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
                       .started = posting.started,
                       .ended = clock_()};
    if (result == RowResult::Published)
        outcome.address = browser_.address();
    if (posting.failure) {
        outcome.step = posting.failure->step;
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
    return {.missing = followLink(text.text)};
}

PostingEngine::ActionResult PostingEngine::setFieldAction(const FlowAction& action) {
    FilledText value = fill(action.value);
    if (value.missing)
        return {.missing = value.missing};
    if (!page_.SetFieldValue(action.target, value.text))
        return {.missing = "no field named " + inQuotes(action.target)};
    return {};
}

PostingEngine::ActionResult PostingEngine::pressAction(const FlowAction& action) {
    // A sudden end between this press and the confirmation leaves the ad on record.
    if (action.publishes && posting_ && events_.publishing &&
        !events_.publishing(outcomeOf(*posting_, RowResult::Publishing)))
        return {.missing = "the run record could not say the row is being published, so it was not",
                .stop = true};
    const bool byName = action.by == FlowMatch::Name;
    if (page_.PressButton(action.target, byName ? ButtonLookup::ByName : ButtonLookup::ByCaption))
        return {};
    return {.missing = std::string(byName ? "no button named " : "no button captioned ") +
                       inQuotes(action.target)};
}

PostingEngine::ActionResult PostingEngine::uploadPicturesAction(const FlowAction&) {
    if (!posting_ || posting_->picturesSent == posting_->ad.pictures.size())
        return {};
    const std::string& path = posting_->ad.pictures[posting_->picturesSent];
    if (!page_.UploadFile(path))
        return {.missing = "no file input for the picture " + inQuotes(path), .stop = true};
    ++posting_->picturesSent;
    // The page comes back with the picture: the same step then sends the next.
    state_.blnHoldStep = true;
    return {.stop = true};
}

PostingEngine::ActionResult PostingEngine::leaveToUserAction(const FlowAction& action) {
    // Where the site asks for its verification word, the user types it and submits.
    if (!page_.HoldsInputNamed(action.target))
        return {};
    leftToUser_ = true;
    return {.stop = true};
}

PostingEngine::ActionResult PostingEngine::goHomeAction(const FlowAction&) {
    goHome();
    return {};
}

PostingEngine::ActionResult PostingEngine::nextRowAction(const FlowAction&) {
    rowsExhausted_ = state_.intCurrentRow == INT16_MAX;
    state_.intCurrentRow = nextCount(state_.intCurrentRow);
    return {};
}

PostingEngine::ActionResult PostingEngine::readCityAction(const FlowAction&) {
    state_.strCity = workbook_.FetchCity(state_.intCurrentRow);
    if (posting_)
        posting_->city = state_.strCity;
    if (trimBlanks(state_.strCity).empty())
        return {.missing =
                    "no city in the city cell of row " + std::to_string(state_.intCurrentRow),
                .stop = true};
    return {};
}

PostingEngine::ActionResult PostingEngine::readEmailAction(const FlowAction&) {
    state_.strFromEMail = workbook_.FetchMailID(state_.intCurrentRow);
    if (posting_)
        posting_->email = state_.strFromEMail;
    return {};
}

} // namespace quillmoor
