#pragma once

#include "action_context.h"
#include "browser_pane.h"
#include "case_mapping.h"
#include "flow.h"
#include "flow_file.h"
#include "key_codes.h"
#include "main_window_controls.h"
#include "page_operations.h"
#include "posting_row.h"
#include "posting_state.h"
#include "row_ad.h"
#include "row_outcome.h"
#include "workbook_source.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// A step that found nothing to act on, or a page that did not come in time.
// Row 0: no posting was under way (the home page did not come back).
struct StepFailure {
    std::int16_t row = 0;
    PostingStep step = PostingStep::HomePage;
    std::string page = {};   // the page, by its flow's name
    std::string reason = {}; // names the page, what was looked for and the page's address
    bool timedOut = false;   // the page did not come, rather than lacked something
    // The site takes no more postings for now: the batch ends after this row.
    bool endsBatch = false;
};

// What a posting did on one page: its name and what was chosen or filled.
struct RehearsedPage {
    std::string page;
    std::vector<std::string> done = {};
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
    // Each page a posting walked, once its actions are done; and a
    // rehearsal's end, before the press that would publish (`stoppedBefore` names it).
    std::function<void(std::int16_t row, const RehearsedPage&)> pageWalked = {};
    // A posting has reached a page; and a page was left to the user.
    std::function<void(std::int16_t row, const std::string& page)> pageReached = {};
    // In a rehearsal a recognised page is held until `goOn` is called, so
    // that it can be kept as it came: drawn, not yet filled. Without it the
    // page waits one look of the pane.
    std::function<void(std::int16_t row, const std::string& page, std::function<void()> goOn)>
        keepPage = {};
    std::function<void(std::int16_t row)> leftToUser = {};
    std::function<void(std::int16_t row, const std::string& stoppedBefore)> rehearsalEnded = {};
    // A rehearsal reached a page that says the site took the posting (a press
    // the flow did not mark published it): `outcome` is what a batch would
    // record, `line` says what happened.
    std::function<void(const RowOutcome& outcome, const std::string& line)> publishedInRehearsal =
        {};
    // Something the user should know of a row that is neither its end nor a
    // failure: "no "span.posting-address" on the page: its own address was recorded".
    std::function<void(std::int16_t row, const std::string& line)> notice = {};
    // The home page has completed and no posting is under way: at the start,
    // or after a posting's end.
    std::function<void()> homeReached = {};
};

// Whether a posting publishes, or walks its flow up to the press that would.
enum class PostingMode { Publish, Rehearse };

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
// without advancing, so the same step runs again after it. The engine is the
// one owner of the row counter.
class PostingEngine : private ActionContext {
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
    // The pane read the page again without a new load, as lookAgain asked.
    void onPageLooked();
    // A batch from the window holds a failed posting as an unattended one does.
    void setAfterStepFailure(AfterStepFailure afterFailure) { afterFailure_ = afterFailure; }
    // The ad typed once, for an unattended run that was given it; without
    // one each posting reads the data tab's boxes as it starts.
    void setAd(std::optional<AdDefaults> ad) { ad_ = std::move(ad); }
    // The posting under way is a rehearsal.
    bool rehearsing() const override { return posting_ && posting_->mode == PostingMode::Rehearse; }
    // Each posting is a rehearsal or publishes, as it is started.
    // What F2 does: start a posting for the current row, read as it starts.
    void startPosting(PostingMode mode = PostingMode::Publish);
    // A batch's posting of a row it has read: the row counter moves to it.
    void startPosting(PostingRow row, PostingMode mode = PostingMode::Publish);
    // A task for a row whose posting is out at `postingAddress`: it starts at
    // the flow's manage page for that posting.
    void startTask(PostingRow row, FlowTask task, std::string postingAddress,
                   PostingMode mode = PostingMode::Publish);
    const Flow& flow() const { return flow_; }
    // A digest of the values the flow's posting pages fill in for `row`, its
    // pictures' contents included: a change to any is a change to the digest.
    std::string digestOf(const PostingRow& row);
    // The row, read once with every cell a posting of this flow uses, and
    // its ad; nothing when it cannot be read (told to the user).
    std::optional<PostingRow> readRow(std::int16_t row);

    // The row counter: the row the next posting takes. Start Placement puts
    // it at its first row; a posting's end moves it on.
    std::int16_t currentRow() const { return state_.intCurrentRow; }
    void placeAt(std::int16_t row);
    // The row counter has reached its last value and that row has been posted.
    bool rowsExhausted() const { return state_.lastRowReached; }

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

private:
    struct Posting {
        PostingRow row;
        std::chrono::system_clock::time_point started = {};
        std::size_t picturesSent = 0;
        std::optional<StepFailure> failure = {};
        // Published, or held by the site for the user's confirmation: either
        // way out, and not a failure when the posting is left.
        bool published = false;
        // The page that confirmed it, when it names another than its own; a
        // task's posting's own address.
        std::string address = {};
        PostingMode mode = PostingMode::Publish;
        FlowTask task = FlowTask::Post;
        RehearsedPage walked = {}; // the page under way, told once it is done
        bool walkedTold = true;
        // The last press or link of the posting: what may have sent it.
        std::string lastSent = {};
    };

    // What the verbs use (ActionContext).
    PageOperations& page() override { return page_; }
    FilledText fill(const std::string& text) override;
    // As fill, from `row`'s own values when given rather than what the
    // posting under way has read.
    FilledText fillFrom(const std::string& text, const PostingRow* row);
    void sent(const std::string& how) override;
    void endRehearsalBefore(const std::string& press) override;
    bool notePublishing() override;
    std::vector<std::string> picturesToSend() const override;
    void picturesSent(std::size_t count) override;
    void holdStep() override { state_.blnHoldStep = true; }
    void leaveToUser() override;
    void goHome() override;
    void moveRowOn() override { advanceRowCounter(); }
    Missing readCity() override;
    void readEmail() override;

    void startWalk(PostingRow row, FlowTask task, std::string postingAddress, PostingMode mode);
    // What the posting does first: the flow's start actions, or a task's
    // way to the posting's own page.
    void beginWalk();
    void RunStep();
    // A counted flow: the page the step counter names.
    void runCountedPage();
    // A flow whose pages are recognised: the page the flow recognises here.
    void runRecognisedPage();
    const FlowPage* recognisedPage();
    // Goes on with the recognised page under way from its next action.
    void goOnWithPage();
    // The home page came: the posting under way, if any, is over.
    void arriveHome();
    // The outcome pages (outcome_pages.cpp).
    void reachOutcome(const FlowPage& page);
    // The site's own words on an outcome page: the first of its words
    // elements on the page (a link's address for a published page's), else
    // the page's text; `found` says whether an element held them.
    std::string siteWords(const FlowPage& page, bool& found);
    // A rehearsal reached `page`, whose outcome says the site took the posting.
    void publishedInRehearsal(const FlowPage& page, RowResult result, const std::string& words,
                              bool found);
    // The name failures give the page under way.
    std::string pageName() const;
    // Runs `actions` in order; what the first that failed looked for.
    Missing runActions(const std::vector<FlowAction>& actions);
    // An action: its condition, then each way to find its target in turn.
    ActionResult runAction(const FlowAction& action);
    // The ad typed once: the one given, else the data tab's boxes as they are now.
    AdDefaults typedAd() const;
    // The row a step works on: the posting's, else (pages walked by hand)
    // the current row read now.
    const PostingRow* rowAtHand();
    // The cell of the row at hand in `column`, read now when the row was
    // read without it.
    std::string cellAtHand(std::int16_t column);
    // The highest column the flow names by its letters ({F}), once per flow.
    static std::int16_t flowColumns(const Flow& flow);
    void noteFailure(const std::string& page, const std::string& what, bool timedOut = false,
                     bool endsBatch = false, std::optional<PostingStep> step = std::nullopt);
    void failAtHomePage(const std::string& what);
    // The site took the row (`words`: what it said, kept for an awaiting row).
    void notePublished(RowResult result = RowResult::Published, const std::string& words = {});
    RowOutcome takenOutcome(RowResult result, const std::string& words);
    // A recognised flow's posting is over: the next posting takes the next row.
    void finishPosting();
    // `page` is the page under way from its first action.
    void startPage(const FlowPage& page);
    // A rehearsal's page is kept before it acts.
    void keepPageThenLook();
    // Tells the page under way as walked, once.
    void tellPageWalked();
    // The next posting takes the next row, unless this one's has moved it already.
    void moveToNextRow(std::int16_t postingRow);
    // The row counter moves on, and says when it has reached its last value.
    void advanceRowCounter();
    // Ends the posting under way; failed unless it was published.
    void endPosting(const std::string& reasonIfUnfailed);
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
    std::int16_t flowColumns_ = 0;
    PageOperations page_;
    std::optional<AdDefaults> ad_;
    std::optional<Posting> posting_;
    // The current row as read for pages walked by hand, for the step under way.
    std::optional<PostingRow> handRow_;
    bool goingHome_ = false;
    bool leftToUser_ = false;
    std::string leftPage_; // the page left to the user, by its flow's name
    // A recognised flow: the page under way and the action it goes on from.
    const FlowPage* currentPage_ = nullptr;
    std::size_t resumeAt_ = 0;
    // Counts the pages reached: a page kept late goes on only if it is still the one.
    std::uint64_t pagesReached_ = 0;
    // Gone with the engine: what the window calls back later does nothing then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // What the page under way waits to show (or lose), for the deadline's message.
    std::string waitingOn_;
    // The browser profile in use, by the rows' Account column; the start
    // actions wait for the home page in a newly chosen one. Unknown at first:
    // another engine may have left the pane in another.
    std::optional<std::string> account_;
    bool startPending_ = false;
};

} // namespace quillmoor
