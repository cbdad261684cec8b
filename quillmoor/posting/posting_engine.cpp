#include "posting_engine.h"

#include "leading_number.h"
#include "page_text.h"

namespace quillmoor {
namespace {

std::string noLink(std::string_view text) {
    return "no http(s) link with the text " + inQuotes(text);
}

} // namespace

PostingEngine::PostingEngine(PostingState& state, BrowserPane& browser,
                             const MainWindowControls& controls, WorkbookSource& workbook,
                             const CaseMapping& upperCase, std::string homePageAddress,
                             PostingEvents events, AfterStepFailure afterFailure, Clock clock)
    : state_(state), browser_(browser), controls_(controls), workbook_(workbook),
      homePageAddress_(std::move(homePageAddress)), events_(std::move(events)),
      afterFailure_(afterFailure), clock_(std::move(clock)),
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
    if (auto missing = followLink(state_.strRegion))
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
    // What each step does with the page that has just completed; every other
    // counter value does nothing.
    static constexpr struct {
        PostingStep step;
        Missing (PostingEngine::*run)();
    } kSteps[] = {
        {PostingStep::RegionPage, &PostingEngine::followCityLink},
        {PostingStep::CityPage, &PostingEngine::followPostToClassifieds},
        {PostingStep::CategoryPage, &PostingEngine::followCategoryLink},
        {PostingStep::SubCategoryPage, &PostingEngine::followSubCategoryLink},
        {PostingStep::PostingForm, &PostingEngine::fillPostingForm},
        {PostingStep::PreviewPage, &PostingEngine::finishUnlessVerificationWord},
        {PostingStep::ImagesPage, &PostingEngine::uploadPicturesThenFinish},
        {PostingStep::ConfirmationPage, &PostingEngine::followHelpPages},
        {PostingStep::HelpPage, &PostingEngine::followResendLink},
        {PostingStep::ResendPage, &PostingEngine::resendEmail},
        {PostingStep::ResendConfirmation, &PostingEngine::returnHome},
    };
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
    if (step == PostingStep::ConfirmationPage)
        notePublished();
    for (const auto& entry : kSteps)
        if (entry.step == step)
            if (auto missing = (this->*entry.run)())
                noteFailure(step, *missing);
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

PostingEngine::Missing PostingEngine::followCityLink() {
    state_.strCity = workbook_.FetchCity(state_.intCurrentRow);
    if (posting_)
        posting_->city = state_.strCity;
    if (trimBlanks(state_.strCity).empty())
        return "no city in the city cell of row " + std::to_string(state_.intCurrentRow);
    return followLink(state_.strCity);
}

PostingEngine::Missing PostingEngine::followPostToClassifieds() {
    return followLink("post to classifieds");
}

PostingEngine::Missing PostingEngine::followCategoryLink() {
    return withAd([this](const RowAd& ad) { return followLink(ad.category); });
}

PostingEngine::Missing PostingEngine::followSubCategoryLink() {
    return withAd([this](const RowAd& ad) { return followLink(ad.subCategory); });
}

PostingEngine::Missing PostingEngine::fillPostingForm() {
    // Without a workbook there is no e-mail address to post under: fill nothing.
    if (!workbook_.requireWorksheet())
        return "no open workbook";
    Missing missing;
    auto set = [&](const char* field, const std::string& value) {
        if (!page_.SetFieldValue(field, value) && !missing)
            missing = "no field named " + inQuotes(field);
    };
    missing = withAd([&](const RowAd& ad) {
        set("PostingBody", ad.text);
        set("PostingTitle", ad.title);
        set("Ask", formatPlainNumber(readLeadingNumber(ad.price)));
        set("GeographicArea", ad.location);
        return missing;
    });
    state_.strFromEMail = workbook_.FetchMailID(state_.intCurrentRow);
    if (posting_)
        posting_->email = state_.strFromEMail;
    set("FromEMail", state_.strFromEMail);
    if (!page_.PressButton("previewForm", ButtonLookup::ByName) && !missing)
        missing = "no button named \"previewForm\"";
    rowsExhausted_ = state_.intCurrentRow == INT16_MAX;
    state_.intCurrentRow = nextCount(state_.intCurrentRow);
    return missing;
}

PostingEngine::Missing PostingEngine::finishUnlessVerificationWord() {
    // Where the site asks for its verification word, the user types it and submits.
    if (page_.HasNoVerificationWord())
        return pressFinish();
    leftToUser_ = true;
    return std::nullopt;
}

PostingEngine::Missing PostingEngine::uploadPicturesThenFinish() {
    if (!posting_ || posting_->picturesSent == posting_->ad.pictures.size())
        return pressPublish();
    const std::string& path = posting_->ad.pictures[posting_->picturesSent];
    if (!page_.UploadFile(path))
        return "no file input for the picture " + inQuotes(path);
    ++posting_->picturesSent;
    // The page comes back with the picture: the same step then sends the next.
    state_.blnHoldStep = true;
    return std::nullopt;
}

PostingEngine::Missing PostingEngine::pressFinish() {
    if (page_.PressButton("finishForm", ButtonLookup::ByName))
        return std::nullopt;
    return "no button named \"finishForm\"";
}

PostingEngine::Missing PostingEngine::pressPublish() {
    if (posting_ && events_.publishing &&
        !events_.publishing(outcomeOf(*posting_, RowResult::Publishing)))
        return "the run record could not say the row is being published, so it was not";
    return pressFinish();
}

PostingEngine::Missing PostingEngine::followHelpPages() {
    return followLink("help pages");
}

PostingEngine::Missing PostingEngine::followResendLink() {
    return followLink("click here to have your self-publishing email(s) re-sent");
}

PostingEngine::Missing PostingEngine::resendEmail() {
    Missing missing;
    if (!page_.SetFieldValue("email", state_.strFromEMail))
        missing = "no field named \"email\"";
    if (!page_.PressButton("resend", ButtonLookup::ByCaption) && !missing)
        missing = "no button captioned \"resend\"";
    return missing;
}

PostingEngine::Missing PostingEngine::returnHome() {
    goHome();
    return std::nullopt;
}

} // namespace quillmoor
