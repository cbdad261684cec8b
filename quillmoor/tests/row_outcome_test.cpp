// How a posting ends: published when the page after the last finish press
// completes, failed when a step finds nothing to act on or a page does not
// come, and what a batch and the window each do then.
#include "fake_pages.h"
#include "posting_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
using namespace std::chrono_literals;

// The engine after window load and Start Placement, with the home page up.
struct OutcomeRig : FakeBrowserHolder, PostingRig {
    // The default is how a batch treats a failure: the posting is held until leavePosting. The
    // window's way, KeepCounting, is chosen by WindowOutcomeFixture.
    explicit OutcomeRig(AfterStepFailure afterFailure = AfterStepFailure::HoldPosting)
        : PostingRig(browser, "http://site/", afterFailure) {
        posting.onWindowLoad();
        startPlacement();
        complete(linkPage("Texas", "http://site/texas"));
    }

    // Shows the page first, then reports it complete, since the engine reads the pane when it is
    // told of the completion.
    void complete(Page page) {
        browser.show(std::move(page));
        posting.onDocumentComplete();
    }
    // F2, then the pages of a posting up to the preview page, which shows `preview`.
    void postUpToPreview(Page preview) {
        // Six completions follow the start: region page, city page, category page, sub-category
        // page, posting form and preview. The preview is the caller's, so that a test can give one
        // with a verification word.
        posting.startPosting();
        complete(linkPage("Austin", "http://site/austin"));
        complete(linkPage("post to classifieds", "http://site/post"));
        complete(linkPage("for sale / wanted", "http://site/sale"));
        complete(linkPage("furniture", "http://site/sale/furniture"));
        complete(postingForm());
        complete(std::move(preview));
    }
    // And on to the confirmation page.
    void postUpToConfirmation() {
        // The first finish page is handled as the preview and the second as the images page. The
        // press on the second is the one that publishes, and afterwards the engine waits for the
        // confirmation page.
        postUpToPreview(finishPage());
        complete(finishPage());
    }
};

struct OutcomeFixture : ::testing::Test, OutcomeRig {};

struct WindowOutcomeFixture : ::testing::Test, OutcomeRig {
    WindowOutcomeFixture() : OutcomeRig(AfterStepFailure::KeepCounting) {}
};

// Pressing finish is not enough for a published row: the outcome is written when the page that
// answers the press completes, and it carries that page's address and time.
TEST_F(OutcomeFixture, PublishedWhenThePageAfterTheLastFinishCompletes) {
    // Taken before the posting starts, because the fake clock is moved on further down.
    const auto started = now;
    postUpToConfirmation();
    EXPECT_TRUE(outcomes.empty());
    // A form press does not go through a link's address, so the test sets what the pane shows as
    // the answer to it.
    browser.shownAddress = "http://site/confirmed/42";
    now += 30s;
    complete(linkPage("help pages", "http://site/help"));
    ASSERT_EQ(outcomes.size(), 1u);
    const RowOutcome& outcome = outcomes[0];
    EXPECT_EQ(outcome.result, RowResult::Published);
    EXPECT_EQ(outcome.row, 1);
    EXPECT_EQ(outcome.workbook, "/data/ads.xls");
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{outcome.region, outcome.city, outcome.email}),
              (std::vector<std::string>{"Texas", "Austin", "ann@example.com"}));
    EXPECT_EQ(outcome.step, PostingStep::ConfirmationPage);
    EXPECT_EQ(outcome.address, "http://site/confirmed/42");
    EXPECT_EQ(outcome.started, started);
    EXPECT_EQ(outcome.ended, started + 30s);
    EXPECT_TRUE(failures.empty());

    // The resend steps and the way home add nothing more to the record.
    complete(linkPage("click here to have your self-publishing email(s) re-sent", "http://site/r"));
    complete(resendPage());
    complete(emptyPage());
    // The home page coming back ends the posting, which is why nothing is waited for afterwards.
    complete(linkPage("Texas", "http://site/texas"));
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(posting.waitingFor(), Wait::Nothing);
}

TEST_F(OutcomeFixture, ThePressThatPublishesComesAfterTheRecordSaysSo) {
    postUpToPreview(finishPage());
    EXPECT_TRUE(publishing.empty()); // the preview's finish press publishes nothing yet
    // Kept in a variable so that the clicks on its button can be counted after the engine has
    // handled it.
    const Page images = finishPage();
    browser.show(images);
    posting.onDocumentComplete();
    ASSERT_EQ(publishing.size(), 1u);
    const RowOutcome& line = publishing[0];
    EXPECT_EQ(line.result, RowResult::Publishing);
    EXPECT_EQ((std::vector<std::string>{line.region, line.city, line.email}),
              (std::vector<std::string>{"Texas", "Austin", "ann@example.com"}));
    EXPECT_EQ(line.row, 1);
    // The line is written at the images page, before the step moves on. A run that stops right
    // after the press thus leaves a trace of it in the record.
    EXPECT_EQ(line.step, PostingStep::ImagesPage);
    EXPECT_EQ(images->at(0).clicks, 1);
    EXPECT_TRUE(outcomes.empty());
}

// The other side of the rule above: when the publishing callback answers false, the button stays
// unpressed and the row fails with that reason. A published row that the record knows nothing of
// could be posted twice by a later run.
TEST_F(OutcomeFixture, NoPressPublishesWhatTheRecordCouldNotTake) {
    recordWritable = false;
    postUpToPreview(finishPage());
    const Page images = finishPage();
    browser.show(images);
    posting.onDocumentComplete();
    // No click at all is the point of the test; the failure below only explains it.
    EXPECT_EQ(images->at(0).clicks, 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason, "images page: the run record could not say the row is being "
                                  "published, so it was not on http://site/sale/furniture");
}

// One step of the walk with its target missing. With pagesBefore at 3, for example, the city, post
// and category links have been followed and the page given is handled as the sub-category page.
struct MissingRow {
    const char* what;
    int pagesBefore; // completions of the walk before the page that lacks it
    Page page;
    std::string reason;
};

// Covers the walk from the region page to the preview. The "unsafe city link" row has the right
// text but a javascript: address, and it is refused with the same reason as a link that is not
// there.
TEST(OutcomeTable, EachStepThatFindsNothingFailsTheRowNamingWhatAndWhere) {
    auto form = postingForm();
    form->elements.erase(form->elements.begin() + 2); // no "Ask"
    const MissingRow rows[] = {
        {"city link", 0, linkPage("Dallas", "http://site/dallas"),
         "region page: no http(s) link with the text \"Austin\" on http://site/texas"},
        {"unsafe city link", 0, linkPage("Austin", "javascript:go()"),
         "region page: no http(s) link with the text \"Austin\" on http://site/texas"},
        {"post link", 1, linkPage("somewhere else", "http://site/x"),
         "city page: no http(s) link with the text \"post to classifieds\" on http://site/austin"},
        {"sub-category", 3, linkPage("bicycles", "http://site/b"),
         "sub-category page: no http(s) link with the text \"furniture\" on http://site/sale"},
        {"form field", 4, form,
         "posting form: no field named \"Ask\" on http://site/sale/furniture"},
        {"preview's finish", 5, linkPage("x", "http://site/x"),
         "preview page: no button named \"finishForm\" on http://site/sale/furniture"},
    };
    // The pages of a walk that succeeds, in order; each case uses the first pagesBefore of them
    // and then its own page.
    const Page walk[] = {linkPage("Austin", "http://site/austin"),
                         linkPage("post to classifieds", "http://site/post"),
                         linkPage("for sale / wanted", "http://site/sale"),
                         linkPage("furniture", "http://site/sale/furniture"), postingForm()};
    for (const auto& row : rows) {
        // A new rig for each case, so that counts of failures and outcomes start from zero.
        OutcomeRig rig;
        rig.posting.startPosting();
        for (int i = 0; i < row.pagesBefore; ++i)
            rig.complete(walk[i]);
        rig.complete(row.page);
        ASSERT_EQ(rig.failures.size(), 1u) << row.what;
        EXPECT_EQ(rig.failures[0].reason, row.reason) << row.what;
        EXPECT_EQ(rig.failures[0].row, 1) << row.what;
        // A held posting waits for no page, so no deadline runs against it until the batch leaves
        // it.
        EXPECT_EQ(rig.posting.waitingFor(), Wait::Nothing) << row.what;
        // A failure is told at once, but the row's outcome waits for leavePosting, because the
        // posting has not ended yet.
        EXPECT_TRUE(rig.outcomes.empty()) << row.what;

        // The batch leaves the posting: the row ends failed and the home page
        // opens; its completion ends the posting.
        rig.posting.leavePosting();
        // The page did complete, so its renderer is not stuck and the pane is kept; compare the
        // deadline test below, where it is abandoned.
        EXPECT_EQ(rig.browser.abandoned, 0) << row.what;
        ASSERT_EQ(rig.outcomes.size(), 1u) << row.what;
        EXPECT_EQ(rig.outcomes[0].result, RowResult::Failed);
        EXPECT_EQ(rig.outcomes[0].reason, row.reason);
        EXPECT_EQ(rig.browser.navigations.back(), "http://site/");
        EXPECT_EQ(rig.posting.waitingFor(), Wait::Page);
        rig.complete(linkPage("Texas", "http://site/texas"));
        EXPECT_EQ(rig.posting.waitingFor(), Wait::Nothing) << row.what;
        // Still one: completing the home page ends the posting without a second outcome for the
        // row.
        EXPECT_EQ(rig.outcomes.size(), 1u) << row.what;
    }
}

// The region link is looked for on the home page already shown, so the failure comes from
// startPosting itself with no further completion.
TEST_F(OutcomeFixture, ARegionMissingOnTheHomePageFailsAtOnce) {
    sheet().cells[{1, 1}] = "Nevada > Reno";
    posting.startPosting();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason,
              "home page: no http(s) link with the text \"Nevada\" on http://site/");
}

// The separator is " > " with a blank on both sides and text before and after it. "Texas >Austin"
// lacks a blank, " > Austin" a region and "Texas > " a city. A cell of blanks alone fails here
// too, unlike the missing cell in the next test.
TEST(OutcomeTable, ACityCellWithoutRegionAndCityFailsTheRowBeforeTheSite) {
    const struct {
        const char* cell;
    } rows[] = {{"City"}, {"Texas >Austin"}, {" > Austin"}, {"Texas > "}, {"   "}, {">"}};
    for (const auto& row : rows) {
        OutcomeRig rig;
        rig.sheet().cells[{1, 1}] = row.cell;
        const auto navigations = rig.browser.navigations.size();
        rig.posting.startPosting();
        ASSERT_EQ(rig.failures.size(), 1u) << row.cell;
        EXPECT_EQ(rig.failures[0].row, 1);
        EXPECT_EQ(rig.failures[0].reason, "home page: the city cell \"" + std::string(row.cell) +
                                              "\" does not read \"Region > City\" on "
                                              "http://site/")
            << row.cell;
        EXPECT_EQ(rig.browser.navigations.size(), navigations) << row.cell;
        // The failed row still occupies the engine, although no page was opened for it.
        EXPECT_TRUE(rig.posting.busy()) << row.cell;
        // The batch leaves it like any failed row, and goes on from the home page.
        rig.posting.leavePosting();
        ASSERT_EQ(rig.outcomes.size(), 1u) << row.cell;
        EXPECT_EQ(rig.outcomes[0].result, RowResult::Failed);
        EXPECT_EQ(rig.outcomes[0].step, PostingStep::HomePage);
        EXPECT_EQ(rig.browser.navigations.back(), "http://site/");
    }
}

// A cell with nothing in it is no row at all: the user is told, but there is no failure to record
// and no posting to leave.
TEST_F(OutcomeFixture, AnEmptyCityCellStartsNoPosting) {
    sheet().cells.erase({1, 1});
    posting.startPosting();
    EXPECT_FALSE(posting.busy());
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(messages.shown.at(0).text, "Unable to fetch City...");
}

// After the failure, further completions are ignored while the posting is held. The page used here
// would satisfy the next step, so a navigation would show that the engine had gone on by itself.
TEST_F(OutcomeFixture, ABatchDoesNothingMoreWithAFailedPosting) {
    posting.startPosting();
    complete(linkPage("Dallas", "http://site/dallas"));
    const auto navigations = browser.navigations.size();
    complete(linkPage("post to classifieds", "http://site/post")); // a frame of the same page
    EXPECT_EQ(browser.navigations.size(), navigations);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(OutcomeFixture, PagesThatDoNotComeFailTheRowAtTheDeadline) {
    posting.startPosting();
    EXPECT_EQ(posting.waitingFor(), Wait::Page);
    // The test calls the deadline directly instead of waiting; the length passed in is the one
    // quoted in the reason.
    posting.deadlinePassed(60s);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason,
              "region page: the page did not complete within 60 s on http://site/texas");
    // A page that never came may hold its renderer: it is let go before going home.
    posting.leavePosting();
    EXPECT_EQ(browser.abandoned, 1);
}

// A preview with a verification word is not pressed by the engine. It waits for the user, and the
// different kind of wait lets the caller apply a longer limit, here 300 seconds instead of 60.
TEST_F(OutcomeFixture, AVerificationWordWaitsForTheUserUnderItsOwnDeadline) {
    postUpToPreview(finishPage(true));
    EXPECT_EQ(posting.waitingFor(), Wait::User);
    posting.deadlinePassed(300s);
    ASSERT_EQ(failures.size(), 1u);
    // The page left to the user is named, not the step the counter has gone on to.
    EXPECT_EQ(failures[0].reason, "preview page: the verification word was not submitted within "
                                  "300 s on http://site/sale/furniture");
}

// Once a row is published, trouble on the way home must not turn it into a failure.
TEST_F(OutcomeFixture, AHomePageThatDoesNotComeBackIsNoRowsFailure) {
    postUpToConfirmation();
    complete(linkPage("help pages", "http://site/help"));
    posting.leavePosting();         // e.g. after the resend page failed
    EXPECT_EQ(outcomes.size(), 1u); // published stays the row's outcome
    posting.deadlinePassed(60s);
    ASSERT_EQ(failures.size(), 1u);
    // Row 0 marks a failure that belongs to no row, as worksheet rows count from 1.
    EXPECT_EQ(failures[0].row, 0);
    EXPECT_EQ(failures[0].reason, "the home page did not complete within 60 s on http://site/");
}

// With KeepCounting the failure is reported but the step still moves on, so the next page is
// handled as if the engine had followed the link itself.
TEST_F(WindowOutcomeFixture, TheUserCanDoTheFailedStepByHandAndTheSequenceGoesOn) {
    posting.startPosting();
    complete(linkPage("Dallas", "http://site/dallas")); // no Austin: the user clicks it himself
    ASSERT_EQ(failures.size(), 1u);
    // The counter stands at the city page although the engine found no city link to follow.
    EXPECT_EQ(state.intStep, PostingStep::CityPage);
    complete(linkPage("post to classifieds", "http://site/post"));
    complete(linkPage("for sale / wanted", "http://site/sale"));
    complete(linkPage("furniture", "http://site/sale/furniture"));
    complete(postingForm());
    complete(finishPage());
    complete(finishPage());
    complete(linkPage("help pages", "http://site/help"));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, RowResult::Published);
}

// Closing the window in the middle of a posting writes an outcome, so the row does not vanish from
// the record.
TEST_F(WindowOutcomeFixture, APostingLeftUnpublishedEndsFailed) {
    posting.startPosting();
    complete(linkPage("Austin", "http://site/austin"));
    posting.windowClosing();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, RowResult::Failed);
    EXPECT_EQ(outcomes[0].reason, "the window closed at the city page");
    // The second call finds no posting under way and must not write the row again.
    posting.windowClosing();
    EXPECT_EQ(outcomes.size(), 1u);
}

// The old posting gets its failed outcome before the new one begins. The new one then looks for
// its region on the Austin page and fails at the home page step, which gives the single failure.
TEST_F(WindowOutcomeFixture, F2AgainEndsThePostingUnderWay) {
    posting.startPosting();
    complete(linkPage("Austin", "http://site/austin"));
    posting.startPosting(); // the region link is not on this page: that is the new posting's
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].reason, "started again at the city page");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].step, PostingStep::HomePage);
}

// The row counter is a 16-bit integer, so 32767 is the last row it can name and counting on would
// overflow. The counter stays there and rowsExhausted becomes true.
TEST_F(OutcomeFixture, TheLastRowTheCounterReachesIsPostedOnce) {
    sheet().cells[{INT16_MAX, 1}] = "Texas > Austin";
    sheet().cells[{INT16_MAX, 2}] = "last@example.com";
    state.intCurrentRow = INT16_MAX;
    postUpToConfirmation();
    EXPECT_TRUE(posting.rowsExhausted());
    EXPECT_EQ(state.intCurrentRow, INT16_MAX);
    const auto navigations = browser.navigations.size();
    posting.startPosting();
    // A start after the last row opens no page; without this check the same row would be posted
    // again.
    EXPECT_EQ(browser.navigations.size(), navigations);
}

} // namespace
