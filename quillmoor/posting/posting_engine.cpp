#include "posting_engine.h"

#include "leading_number.h"
#include "page_text.h"

#include <array>

namespace quillmoor {

PostingEngine::PostingEngine(PostingState& state, BrowserPane& browser,
                             const MainWindowControls& controls, WorkbookSource& workbook,
                             std::string homePageAddress, PageOperations::ActivityReport report)
    : state_(state), browser_(browser), controls_(controls), workbook_(workbook),
      homePageAddress_(std::move(homePageAddress)), page_(state, browser, std::move(report)) {}

void PostingEngine::onWindowLoad() {
    browser_.navigate(homePageAddress_);
    state_.intStep = 1;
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
        state_.intStep = nextCount(state_.intStep);
}

void PostingEngine::startPosting() {
    if (!workbook_.requireWorksheet())
        return;
    state_.intStep = 2;
    state_.strRegion = workbook_.FetchRegion(state_.intCurrentRow);
    if (!trimBlanks(state_.strRegion).empty())
        page_.FollowLink(state_.strRegion);
}

void PostingEngine::RunStep() {
    using Step = void (PostingEngine::*)();
    // What the page that has just completed is expected to be, by step number.
    static constexpr std::array<Step, 11> kSteps = {
        &PostingEngine::followCityLink,               // 2: region page
        &PostingEngine::followPostToClassifieds,      // 3: city page
        &PostingEngine::followCategoryLink,           // 4: category page
        &PostingEngine::followSubCategoryLink,        // 5: sub-category page
        &PostingEngine::fillPostingForm,              // 6: posting form
        &PostingEngine::finishUnlessVerificationWord, // 7: preview page
        &PostingEngine::pressFinish,                  // 8: second finish page
        &PostingEngine::followHelpPages,              // 9: confirmation page
        &PostingEngine::followResendLink,             // 10: help page
        &PostingEngine::resendEmail,                  // 11: resend page
        &PostingEngine::returnHome,                   // 12: resend confirmation
    };
    state_.setDocPage(browser_.document());
    const int step = state_.intStep;
    if (step >= 2 && step <= 12)
        (this->*kSteps[static_cast<std::size_t>(step - 2)])();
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
    if (controls_.sameAsCityValue() != 0)
        page_.SetFieldValue("GeographicArea", state_.strCity);
    else
        page_.SetFieldValue("GeographicArea", trimmedText(TextControl::Location));
    state_.strFromEMail = workbook_.FetchMailID(state_.intCurrentRow);
    page_.SetFieldValue("FromEMail", state_.strFromEMail);
    page_.PressButton("previewForm", false);
    state_.intCurrentRow = nextCount(state_.intCurrentRow);
}

void PostingEngine::finishUnlessVerificationWord() {
    // Where the site asks for its verification word, the user types it and submits.
    if (page_.HasNoVerificationWord())
        pressFinish();
}

void PostingEngine::pressFinish() {
    page_.PressButton("finishForm", false);
}

void PostingEngine::followHelpPages() {
    page_.FollowLink("help pages");
}

void PostingEngine::followResendLink() {
    page_.FollowLink("click here to have your self-publishing email(s) re-sent");
}

void PostingEngine::resendEmail() {
    page_.SetFieldValue("email", state_.strFromEMail);
    page_.PressButton("resend", true);
}

void PostingEngine::returnHome() {
    browser_.navigate(homePageAddress_);
}

} // namespace quillmoor
