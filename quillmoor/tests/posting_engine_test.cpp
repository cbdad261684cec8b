/*
 * Drives the posting engine through scripted runs of fake pages and checks what it leaves behind:
 * the step and row counters in the shared state, the browser's list of navigations, the messages,
 * and the values and clicks on the pages. A completed page is handled by the step the counter
 * names at that moment, and the counter then moves on. Tests that need a workbook call
 * startPlacement first; those that set intStep by hand enter the sequence in the middle without
 * walking to it.
 */
#include "fake_pages.h"
#include "posting_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

struct EngineFixture : ::testing::Test, FakeBrowserHolder, PostingRig {
    EngineFixture() : PostingRig(browser, "http://site/") {}

    // The page has to be in the browser before its completion is reported, because the step reads
    // the document shown at that moment. In the other order it would act on the previous page.
    void complete(Page page) {
        browser.show(std::move(page));
        posting.onDocumentComplete();
    }
};

TEST_F(EngineFixture, OnePostingFromF2BackToTheHomePage) {
    posting.onWindowLoad();
    EXPECT_EQ(state.intStep, PostingStep::HomePage);
    EXPECT_EQ(state.intCurrentRow, 1);
    startPlacement();
    complete(linkPage("Texas", "http://site/texas")); // the home page's step does nothing
    EXPECT_EQ(state.intStep, PostingStep::RegionPage);

    // F2 acts on the home page already shown: it reads the row's region and follows that link at
    // once, while the counter stays at RegionPage until the next completion.
    posting.onKeyDown(kKeyF2);
    EXPECT_EQ(state.strRegion, "Texas");
    complete(linkPage("Austin", "http://site/austin"));
    complete(linkPage("Post to Classifieds", "http://site/post"));
    complete(linkPage("for sale / wanted", "http://site/sale"));
    complete(linkPage("furniture", "http://site/sale/furniture"));
    const Page form = postingForm();
    complete(form);
    const Page preview = finishPage();
    complete(preview);
    const Page images = finishPage();
    complete(images);
    complete(linkPage("help pages", "http://site/help"));
    complete(
        linkPage("click here to have your self-publishing email(s) re-sent", "http://site/resend"));
    const Page resend = resendPage();
    complete(resend);
    complete(std::make_shared<FakeDocument>()); // the resend confirmation's step goes home

    // Nine entries: the home page at window load, Texas by F2, one for each of the six link pages,
    // and the way home. The form, preview and images pages go on by a click, so they add no entry.
    EXPECT_EQ(browser.navigations,
              (std::vector<std::string>{"http://site/", "http://site/texas", "http://site/austin",
                                        "http://site/post", "http://site/sale",
                                        "http://site/sale/furniture", "http://site/help",
                                        "http://site/resend", "http://site/"}));
    // The rig's stray blanks are gone: " Oak sofa " arrives as "Oak sofa", and the text loses its
    // leading blanks but keeps its line end.
    EXPECT_EQ(valueOf(form, "PostingTitle"), "Oak sofa");
    EXPECT_EQ(valueOf(form, "PostingBody"), "Solid oak sofa.\n");
    EXPECT_EQ(valueOf(form, "Ask"), "12.5");
    EXPECT_EQ(valueOf(form, "GeographicArea"), "near the river");
    EXPECT_EQ(valueOf(form, "FromEMail"), "ann@example.com");
    EXPECT_EQ(form->at(5).clicks, 1);
    EXPECT_EQ(preview->at(0).clicks, 1);
    EXPECT_EQ(images->at(0).clicks, 1);
    EXPECT_EQ(valueOf(resend, "email"), "ann@example.com");
    EXPECT_EQ(resend->at(1).clicks, 1);
    // The row counter moved when the form was filled, not at the end of the posting, so the next
    // F2 reads row 2 and finds Ontario.
    EXPECT_EQ(state.intCurrentRow, 2);
    EXPECT_EQ(state.intStep, PostingStep::HomeAfterPosting);
    // Marks are keyed by {row, column} and sit on row 1, the row just posted, although the counter
    // already stands at 2.
    EXPECT_EQ(sheet().marks.at({1, 1}).colour, 0xFF0000);
    EXPECT_EQ(sheet().marks.at({1, 2}).colour, 255);
    EXPECT_TRUE(messages.shown.empty());

    // Later completions do nothing until the next F2.
    complete(linkPage("Texas", "http://site/texas"));
    EXPECT_EQ(browser.navigations.size(), 9u);
    posting.onKeyDown(kKeyF2);
    EXPECT_EQ(state.strRegion, "Ontario");
    EXPECT_EQ(state.intStep, PostingStep::RegionPage);
}

// F5 sets a flag and does not count presses, so two presses hold one completion. The held
// completion still runs its step and clears the flag, which is why the Austin link is followed
// twice before the counter reaches CityPage.
TEST_F(EngineFixture, F5HoldsOneCompletionOnly) {
    posting.onWindowLoad();
    startPlacement();
    complete(linkPage("x", "http://site/x"));
    posting.onKeyDown(kKeyF2);
    posting.onKeyDown(kKeyF5);
    posting.onKeyDown(kKeyF5);
    complete(
        linkPage("Austin", "http://site/austin")); // the region page's step runs, counter stays
    EXPECT_EQ(state.intStep, PostingStep::RegionPage);
    EXPECT_FALSE(state.blnHoldStep);
    complete(linkPage("Austin", "http://site/austin")); // and runs again
    EXPECT_EQ(state.intStep, PostingStep::CityPage);
    EXPECT_EQ(browser.navigations.back(), "http://site/austin");
    EXPECT_EQ(
        std::count(browser.navigations.begin(), browser.navigations.end(), "http://site/austin"),
        2);
}

TEST_F(EngineFixture, KeysCountOnlyWhileTheBrowserPaneIsActive) {
    posting.onWindowLoad();
    startPlacement();
    controls.browserActive = false;
    posting.onKeyDown(kKeyF2);
    posting.onKeyDown(kKeyF5);
    EXPECT_EQ(state.intStep, PostingStep::HomePage);
    EXPECT_FALSE(state.blnHoldStep);
    controls.browserActive = true;
    // The pane is active here, so the key code alone decides. A key taken for F2 would have moved
    // the counter to RegionPage.
    for (int key : {112, 114, 115, 117, 13, 0})
        posting.onKeyDown(key);
    EXPECT_EQ(state.intStep, PostingStep::HomePage);
    EXPECT_FALSE(state.blnHoldStep);
}

TEST_F(EngineFixture, EveryFrameCompletionAdvancesTheCounter) {
    posting.onWindowLoad();
    startPlacement();
    complete(linkPage("x", "http://site/x"));
    posting.onKeyDown(kKeyF2);
    // A region page with one frame: the frame's completion runs the region
    // page's step on the top-level document, the page's own completion then
    // runs the city page's step.
    const Page region = linkPage("Austin", "http://site/austin");
    complete(region);
    complete(region);
    // Two completions move the counter from RegionPage past CityPage. The city page's step found
    // no link to post with on this page, so Austin stays the last navigation, yet the counter went
    // on.
    EXPECT_EQ(state.intStep, PostingStep::CategoryPage);
    EXPECT_EQ(browser.navigations.back(), "http://site/austin");
}

TEST_F(EngineFixture, EmptyRegionCellTellsTheUserAndFollowsNothing) {
    posting.onWindowLoad();
    startPlacement();
    // The rig fills rows 1 and 2, so the city cell of row 3 is empty.
    state.intCurrentRow = 3;
    const auto before = browser.navigations.size();
    posting.onKeyDown(kKeyF2);
    EXPECT_EQ(state.intStep, PostingStep::RegionPage);
    EXPECT_EQ(browser.navigations.size(), before);
    EXPECT_EQ(messages.shown.at(0).text, "Unable to fetch City...");
}

TEST_F(EngineFixture, EmptyMailCellStillPreviewsAndMovesOn) {
    sheet().cells.erase({1, 2});
    startPlacement();
    state.intStep = PostingStep::PostingForm;
    const Page form = postingForm();
    complete(form);
    EXPECT_EQ(valueOf(form, "FromEMail"), "");
    EXPECT_EQ(form->at(5).clicks, 1);
    EXPECT_EQ(state.intCurrentRow, 2);
    EXPECT_EQ(messages.shown.at(0).text, "Unable to fetch Mail ID...");
    EXPECT_FALSE(sheet().marks.contains({1, 2}));
}

struct PriceRow {
    std::string typed;
    std::string sent;
};

TEST_F(EngineFixture, PriceIsSentAsItsLeadingNumber) {
    // Blanks are skipped even inside the number, so "15 00" gives 1500, while reading stops at any
    // other character: "1,500" gives 1 and "$20" gives 0.
    const PriceRow rows[] = {{"12.50", "12.5"}, {"250", "250"}, {"", "0"},
                             {"$20", "0"},      {"1,500", "1"}, {"15 00", "1500"}};
    startPlacement();
    for (const auto& row : rows) {
        controls.texts[TextControl::Price] = row.typed;
        // Completing the form moves the counter to the preview page, so it is set back for each
        // price. The row counter is left to run on; from the third price the mail cell is empty,
        // which adds messages but does not touch "Ask".
        state.intStep = PostingStep::PostingForm;
        const Page form = postingForm();
        complete(form);
        EXPECT_EQ(valueOf(form, "Ask"), row.sent) << row.typed;
    }
}

TEST_F(EngineFixture, SameAsCityUsesTheCityFetchedAtStepTwo) {
    startPlacement();
    for (CheckBoxValue value : {CheckBoxValue::Ticked, CheckBoxValue::Grey}) {
        controls.sameAsCity = value;
        // Filling the form moves the row counter to 2. Without this reset the second pass would
        // look for Toronto on a page that has just Austin.
        state.intCurrentRow = 1;
        state.intStep = PostingStep::RegionPage;
        complete(linkPage("Austin", "http://site/austin"));
        state.intStep = PostingStep::PostingForm;
        const Page form = postingForm();
        complete(form);
        EXPECT_EQ(valueOf(form, "GeographicArea"), "Austin") << static_cast<int>(value);
    }
}

TEST_F(EngineFixture, VerificationWordLeavesThePageToTheUser) {
    startPlacement();
    // The preview's step presses nothing when the page asks for a word, but the counter still
    // moves to the images page. Whatever page the user's own submit brings is therefore handled by
    // that step.
    state.intStep = PostingStep::PreviewPage;
    const Page withWord = finishPage(true);
    complete(withWord);
    EXPECT_EQ(withWord->at(1).clicks, 0);
    const Page next = finishPage();
    complete(next); // the images page's step presses finish where the page has it
    EXPECT_EQ(next->at(0).clicks, 1);
}

TEST_F(EngineFixture, WithoutAWorkbookF2TellsTheUserAndPagesChangeNothing) {
    posting.onWindowLoad();
    complete(linkPage("Texas", "http://site/texas"));
    posting.onKeyDown(kKeyF2);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "No workbook is open. Press Start Placement first.");
    EXPECT_EQ(browser.navigations.size(), 1u);
    // Pages loaded before Start Placement change nothing and show nothing.
    state.intStep = PostingStep::PostingForm;
    const Page form = postingForm();
    complete(form);
    // Neither count can be negative, so a sum of 0 means no write and no click.
    EXPECT_EQ(form->at(0).writes + form->at(5).clicks, 0);
    EXPECT_EQ(state.intCurrentRow, 1);
    EXPECT_EQ(state.intStep, PostingStep::PreviewPage); // the counter counts all the same
    state.intStep = PostingStep::RegionPage;
    complete(linkPage("Austin", "http://site/austin"));
    EXPECT_EQ(browser.navigations.size(), 1u);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(EngineFixture, StepsOutsideTheTableDoNothing) {
    // onWindowLoad is left out on purpose: it would put the home page in the navigation list,
    // which has to stay empty here.
    for (PostingStep step : {PostingStep{-5}, PostingStep{0}, PostingStep::HomePage,
                             PostingStep::HomeAfterPosting, PostingStep{500}}) {
        state.intStep = step;
        complete(linkPage("Texas", "http://site/texas"));
    }
    EXPECT_TRUE(browser.navigations.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EngineFixture, CountersStopAtTheTopOfTheirRange) {
    // One more than INT16_MAX does not fit the 16-bit counters, so both stay at the top instead of
    // wrapping to a negative step or row.
    state.intStep = PostingStep{INT16_MAX};
    complete(std::make_shared<FakeDocument>());
    EXPECT_EQ(state.intStep, PostingStep{INT16_MAX});
    startPlacement();
    state.intCurrentRow = INT16_MAX;
    state.intStep = PostingStep::PostingForm;
    complete(postingForm());
    EXPECT_EQ(state.intCurrentRow, INT16_MAX);
}

} // namespace
