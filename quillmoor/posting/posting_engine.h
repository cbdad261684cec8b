#pragma once

#include "browser_pane.h"
#include "case_mapping.h"
#include "flow.h"
#include "flow_file.h"
#include "key_codes.h"
#include "main_window_controls.h"
#include "page_operations.h"
#include "posting_state.h"
#include "row_ad.h"
#include "row_outcome.h"
#include "workbook_source.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quillmoor {

// A step that found nothing to act on, or a page that did not come in time.
// Row 0: no posting was under way (the home page did not come back).
struct StepFailure {
    std::int16_t row = 0;
    PostingStep step = PostingStep::HomePage;
    std::string reason = {}; // names the step, what was looked for and the page's address
    bool timedOut = false;   // the page did not come, rather than lacked something
};

// What the engine tells the rest of the program.
struct PostingEvents {
    PageOperations::ActivityReport activity = {};
    std::function<void(const StepFailure&)> stepFailed = {};
    // Once per posting: published when the page after the last finish press
    // has completed, failed when a posting that was not published is left.
    std::function<void(const RowOutcome&)> rowEnded = {};
    // Just before the press that publishes: true once that is on record, so
    // that a sudden end before the confirmation leaves the ad accounted for.
    std::function<bool(const RowOutcome&)> publishing = {};
};

// What a step failure does to the posting under way. In the window the
// counter goes on as before, so the user can do the failed step by hand and
// the sequence carries on from there; a batch holds the posting until it is
// left and the next row taken.
enum class AfterStepFailure { KeepCounting, HoldPosting };

// What the program waits for, and so what a deadline applies to.
enum class Wait { Nothing, Page, User };

// The posting sequence: one page of a flow (the built-in one by default) for
// every page load that completes in the browser pane. F2 starts a posting for
// the current workbook row; F5 makes the next completion run its step
// without advancing, so the same step runs again after it.
class PostingEngine {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    PostingEngine(PostingState& state, BrowserPane& browser, const MainWindowControls& controls,
                  WorkbookSource& workbook, const CaseMapping& upperCase,
                  std::string homePageAddress, PostingEvents events = {},
                  AfterStepFailure afterFailure = AfterStepFailure::KeepCounting,
                  Clock clock = &std::chrono::system_clock::now, Flow flow = classicFlow());

    void onWindowLoad();
    // Acts only while the browser pane is the active control; never swallows the key.
    void onKeyDown(int keyCode);
    // Every completion counts, a frame's as well as the top-level page's.
    void onDocumentComplete();
    // What F2 does: start a posting for the current row. Unattended runs call it directly.
    void startPosting();

    Wait waitingFor() const;
    // A posting is under way or the home page is on its way: something will
    // end, by a page or by a deadline.
    bool busy() const { return posting_.has_value() || goingHome_; }
    // The deadline for what waitingFor() named has passed.
    void deadlinePassed(std::chrono::seconds limit);
    // Ends the posting under way as failed unless it was published (for the
    // step failure it had, else for `reason`), then opens the home page; its
    // completion is the posting's end.
    void leavePosting(const std::string& reason = {});
    // The window closes: a posting under way that was not published ends failed.
    void windowClosing();
    // The row counter has reached its last value and that row has been posted.
    bool rowsExhausted() const { return rowsExhausted_; }

private:
    struct Posting {
        std::int16_t row = 0;
        std::string region = {};
        std::string city = {};
        std::string email = {};
        std::chrono::system_clock::time_point started = {};
        RowAd ad = {};
        std::size_t picturesSent = 0;
        std::optional<StepFailure> failure = {};
        bool published = false;
    };
    // What a step looked for and did not find; nothing when it acted.
    using Missing = std::optional<std::string>;
    // What one action of a page did: what it looked for and did not find, and
    // whether the page's later actions wait (for the user, or for the page
    // to come back).
    struct ActionResult {
        Missing missing = {};
        bool stop = false;
    };
    // An action's text with its placeholders filled, or why it cannot be.
    struct FilledText {
        std::string text = {};
        Missing missing = {};
    };

    void RunStep();
    // Runs `actions` in order; what the first that failed looked for.
    Missing runActions(const std::vector<FlowAction>& actions);
    ActionResult runAction(const FlowAction& action);
    FilledText fill(const std::string& text);
    // The page operation of each verb.
    ActionResult followLinkAction(const FlowAction& action);
    ActionResult setFieldAction(const FlowAction& action);
    ActionResult pressAction(const FlowAction& action);
    ActionResult uploadPicturesAction(const FlowAction& action);
    ActionResult leaveToUserAction(const FlowAction& action);
    ActionResult goHomeAction(const FlowAction& action);
    ActionResult nextRowAction(const FlowAction& action);
    ActionResult readCityAction(const FlowAction& action);
    ActionResult readEmailAction(const FlowAction& action);

    Missing followLink(const std::string& text);
    // The row's own ad, built from its cells and the data tab's fields.
    RowAdReading readAd(std::int16_t row, const std::string& region, const std::string& city);
    // Runs `use` on the ad of the posting under way; pages walked by hand
    // without one get the current row's.
    Missing withAd(const std::function<Missing(const RowAd&)>& use);
    void noteFailure(PostingStep step, const std::string& what, bool timedOut = false);
    void notePublished();
    // Ends the posting under way; failed unless it was published.
    void endPosting(const std::string& reasonIfUnfailed);
    void goHome();
    RowOutcome outcomeOf(const Posting& posting, RowResult result) const;

    PostingState& state_;
    BrowserPane& browser_;
    const MainWindowControls& controls_;
    WorkbookSource& workbook_;
    std::string homePageAddress_;
    PostingEvents events_;
    AfterStepFailure afterFailure_;
    Clock clock_;
    Flow flow_;
    PageOperations page_;
    std::optional<Posting> posting_;
    bool goingHome_ = false;
    bool leftToUser_ = false;
    bool rowsExhausted_ = false;
};

} // namespace quillmoor
