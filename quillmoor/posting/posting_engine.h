#pragma once

#include "browser_pane.h"
#include "case_mapping.h"
#include "key_codes.h"
#include "main_window_controls.h"
#include "page_operations.h"
#include "posting_state.h"
#include "workbook_source.h"

#include <string>

namespace quillmoor {

// The posting sequence: one step of a fixed walk through the site's posting
// pages for every page load that completes in the browser pane. F2 starts a
// posting for the current workbook row; F5 makes the next completion run its
// step without advancing, so the same step runs again after it.
class PostingEngine {
public:
    PostingEngine(PostingState& state, BrowserPane& browser, const MainWindowControls& controls,
                  WorkbookSource& workbook, const CaseMapping& upperCase,
                  std::string homePageAddress, PageOperations::ActivityReport report = {});

    void onWindowLoad();
    // Acts only while the browser pane is the active control; never swallows the key.
    void onKeyDown(int keyCode);
    // Every completion counts, a frame's as well as the top-level page's.
    void onDocumentComplete();
    // What F2 does: start a posting for the current row. Unattended runs call it directly.
    void startPosting();

private:
    void RunStep();

    void followCityLink();
    void followPostToClassifieds();
    void followCategoryLink();
    void followSubCategoryLink();
    void fillPostingForm();
    void finishUnlessVerificationWord();
    void pressFinish();
    void followHelpPages();
    void followResendLink();
    void resendEmail();
    void returnHome();
    std::string trimmedText(TextControl control) const;

    PostingState& state_;
    BrowserPane& browser_;
    const MainWindowControls& controls_;
    WorkbookSource& workbook_;
    std::string homePageAddress_;
    PageOperations page_;
};

} // namespace quillmoor
