#include "posting_engine.h"

#include "leading_number.h"
#include "page_text.h"

namespace quillmoor {

PostingEngine::PostingEngine(PostingState& state, BrowserPane& browser,
                             const MainWindowControls& controls, WorkbookSource& workbook,
                             const CaseMapping& upperCase, std::string homePageAddress,
                             PageOperations::ActivityReport report)
    : state_(state), browser_(browser), controls_(controls), workbook_(workbook),
      homePageAddress_(std::move(homePageAddress)),
      page_(state, browser, upperCase, std::move(report)) {}

void PostingEngine::onWindowLoad() {
    browser_.navigate(homePageAddress_);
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
    state_.intStep = PostingStep::RegionPage;
    state_.strRegion = workbook_.FetchRegion(state_.intCurrentRow);
    if (!trimBlanks(state_.strRegion).empty())
        page_.FollowLink(state_.strRegion);
}

void PostingEngine::RunStep() {
    // What each step does with the page that has just completed; every other
    // counter value does nothing.
    static constexpr struct {
        PostingStep step;
        void (PostingEngine::*run)();
    } kSteps[] = {
        {PostingStep::RegionPage, &PostingEngine::followCityLink},
        {PostingStep::CityPage, &PostingEngine::followPostToClassifieds},
        {PostingStep::CategoryPage, &PostingEngine::followCategoryLink},
        {PostingStep::SubCategoryPage, &PostingEngine::followSubCategoryLink},
        {PostingStep::PostingForm, &PostingEngine::fillPostingForm},
        {PostingStep::PreviewPage, &PostingEngine::finishUnlessVerificationWord},
        {PostingStep::ImagesPage, &PostingEngine::pressFinish},
        {PostingStep::ConfirmationPage, &PostingEngine::followHelpPages},
        {PostingStep::HelpPage, &PostingEngine::followResendLink},
        {PostingStep::ResendPage, &PostingEngine::resendEmail},
        {PostingStep::ResendConfirmation, &PostingEngine::returnHome},
    };
    state_.setDocPage(browser_.document());
    for (const auto& entry : kSteps)
        if (entry.step == state_.intStep)
            (this->*entry.run)();
}

std::string PostingEngine::trimmedText(TextControl control) const {
    return std::string(trimBlanks(controls_.text(control)));
}

void PostingEngine::followCityLink() {
    state_.strCity = workbook_.FetchCity(state_.intCurrentRow);
    if (!trimBlanks(state_.strCity).empty())
        page_.FollowLink(state_.strCity);
}

void PostingEngine::followPostToClassifieds() {
    page_.FollowLink("post to classifieds");
}

void PostingEngine::followCategoryLink() {
    page_.FollowLink(trimmedText(TextControl::AdCategory));
}

void PostingEngine::followSubCategoryLink() {
    page_.FollowLink(trimmedText(TextControl::SubCategory));
}

void PostingEngine::fillPostingForm() {
    // Without a workbook there is no e-mail address to post under: fill nothing.
    if (!workbook_.requireWorksheet())
        return;
    page_.SetFieldValue("PostingBody", trimmedText(TextControl::AdText));
    page_.SetFieldValue("PostingTitle", trimmedText(TextControl::Title));
    page_.SetFieldValue("Ask",
                        formatPlainNumber(readLeadingNumber(controls_.text(TextControl::Price))));
    if (controls_.sameAsCityValue() != CheckBoxValue::Clear)
        page_.SetFieldValue("GeographicArea", state_.strCity);
    else
        page_.SetFieldValue("GeographicArea", trimmedText(TextControl::Location));
    state_.strFromEMail = workbook_.FetchMailID(state_.intCurrentRow);
    page_.SetFieldValue("FromEMail", state_.strFromEMail);
    page_.PressButton("previewForm", ButtonLookup::ByName);
    state_.intCurrentRow = nextCount(state_.intCurrentRow);
}

void PostingEngine::finishUnlessVerificationWord() {
    // Where the site asks for its verification word, the user types it and submits.
    if (page_.HasNoVerificationWord())
        pressFinish();
}

void PostingEngine::pressFinish() {
    page_.PressButton("finishForm", ButtonLookup::ByName);
}

void PostingEngine::followHelpPages() {
    page_.FollowLink("help pages");
}

void PostingEngine::followResendLink() {
    page_.FollowLink("click here to have your self-publishing email(s) re-sent");
}

void PostingEngine::resendEmail() {
    page_.SetFieldValue("email", state_.strFromEMail);
    page_.PressButton("resend", ButtonLookup::ByCaption);
}

void PostingEngine::returnHome() {
    browser_.navigate(homePageAddress_);
}

} // namespace quillmoor
