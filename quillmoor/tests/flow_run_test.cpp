// A flow of the user's own, run by the engine: its optional actions, and
// placeholders that name the headings row's headings.
#include "fake_pages.h"
#include "flow_condition.h"
#include "flow_file.h"
#include "posting_rig.h"
#include "row_ledger.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

// F2 follows the region; the next page is a form with a postal field and one button.
const char* const kFlow = R"(flow: mine
counted: true
start:
  - follow link: "{Region}"
pages:
  - page: form
    do:
      - read city
      - set field: postal
        to: "{Postal Code} in {City}"
      - press: keep_area
        by: name
        optional: OPTIONAL
      - press: go
        by: name
)";

// Runs the small flow above through the engine on fake pages. The rig is made inside run and not
// with the fixture, because the two tests need different flow texts.
struct FlowRunFixture : ::testing::Test, FakeBrowserHolder {
    std::unique_ptr<PostingRig> rig;
    // The form has no keep_area button, so the flow's first press cannot find its target; what
    // happens next depends on whether that press is optional.
    Page form = std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
        {.tag = "INPUT", .name = "postal"}, {.tag = "INPUT", .name = "go", .value = "go"}});

    void run(bool optional) {
        std::string yaml = kFlow;
        // Eight is the length of the mark OPTIONAL. The search minds case, so it passes over the
        // key "optional" in front of it and finds the mark.
        yaml.replace(yaml.find("OPTIONAL"), 8, optional ? "true" : "false");
        rig = std::make_unique<PostingRig>(browser, "http://site/", AfterStepFailure::HoldPosting,
                                           flowOf(yaml));
        // A headings row above the postings.
        rig->sheet().cells = {
            {{1, 1}, "City"},           {{1, 2}, "E-mail"},          {{1, 3}, " postal code "},
            {{2, 1}, "Texas > Austin"}, {{2, 2}, "ann@example.com"}, {{2, 3}, "78701"}};
        rig->posting.onWindowLoad();
        rig->startPlacement();
        // The postings begin under the headings, so row 2 is set by hand before the columns are
        // looked up and the posting starts.
        rig->state.intCurrentRow = 2;
        rig->workbook.findAdColumns(2, {});
        // The region "Texas" is the part of the city cell before the ">", and {Region} in the
        // flow's start must find the link of that name. The home page has to be loaded before
        // startPosting, which follows the link on it.
        browser.show(linkPage("Texas", "http://site/texas"));
        rig->posting.onDocumentComplete();
        rig->posting.startPosting();
        // The next page is the form. It has no "when" in this flow, so it is taken by its turn and
        // not by its address or text.
        browser.show(form);
        rig->posting.onDocumentComplete();
    }
};

TEST_F(FlowRunFixture, AnOptionalActionWhoseTargetIsMissingIsSkipped) {
    run(true);
    // Two placeholders with plain words between them are filled within one value, one from a
    // heading and one from the city.
    EXPECT_EQ(valueOf(form, "postal"), "78701 in Austin");
    // The reason is read just when the check fails, for gtest evaluates the message then and not
    // before; with no failures the list has no front to read.
    EXPECT_TRUE(rig->failures.empty()) << rig->failures.front().reason;
    // The press after the skipped one still has to go through, once.
    EXPECT_EQ(static_cast<FakeElement*>(form->namedItems("go").at(0))->clicks, 1);
}

TEST_F(FlowRunFixture, AMissingTargetFailsThePageWhenTheActionIsNotOptional) {
    run(false);
    ASSERT_EQ(rig->failures.size(), 1u);
    // The failure must name the button that was missing, so that a user can find the line in the
    // flow.
    EXPECT_NE(rig->failures[0].reason.find("no button named \"keep_area\""), std::string::npos)
        << rig->failures[0].reason;
}

} // namespace

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

// Pages told by their address and text, one of them only sometimes there.
const char* const kRecognisedFlow = R"(flow: told
start:
  - follow link: create a posting
pages:
  - page: copy page
    when:
      address: "*?s=copy"
    do:
      - press: brand_new
        by: name
  - page: area page
    when:
      address: "*?s=area"
    do:
      - read city
      - choose option: "{Region}"
        in: n
      - press: continue
  - page: images page
    when:
      address: "*?s=images"
    do:
      - wait for: "has {Picture Count} images"
      - press: publish
        by: value
        publishes: true
  - page: refused
    when:
      holds element: div.error-list
    outcome: refused
    words: div.error-list
  - page: mail
    when:
      address: "*?s=mail"
    outcome: awaiting
    words: h1
  - page: limit
    when:
      address: "*?s=limit"
    outcome: limited
    words: h1
  - page: thanks
    when:
      holds text: thanks for posting
    outcome: published
)";

// Pages of this flow are told by address, text or element and not by their turn. The browser comes
// from a base class, so it exists before the rig that is built on it.
struct RecognisedFlowFixture : ::testing::Test, FakeBrowserHolder {
    PostingRig rig{browser, "http://site/", AfterStepFailure::HoldPosting, flowOf(kRecognisedFlow)};

    // Leaves the engine with the home page loaded and no posting begun, so a test can choose its
    // mode and row before it calls startPosting.
    RecognisedFlowFixture() {
        rig.posting.onWindowLoad();
        rig.startPlacement();
        complete(linkPage("create a posting", "http://site/post"), "http://site/");
    }
    // The page and its address are put in the browser first, and then the engine is told that
    // loading is complete, as it reads the page during that call.
    void complete(Page page, std::string address) {
        browser.show(std::move(page), std::move(address));
        rig.posting.onDocumentComplete();
    }
    // Texas is the second option and has the value 1, so a choice made by position or left at the
    // first entry would show up as a wrong value.
    static Page areaPage() {
        return std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
            {.tag = "SELECT", .name = "n", .options = {{"Ontario", "5"}, {"Texas", "1"}}},
            {.tag = "BUTTON", .name = "go", .value = "continue", .text = "continue"}});
    }
    static Page pageWithHeading(const std::string& tag, const std::string& className,
                                const std::string& text) {
        auto page = std::make_shared<FakeDocument>(
            std::initializer_list<ElementSpec>{{.tag = tag, .text = text, .className = className}});
        page->pageText = text;
        return page;
    }
    // The count 0 fits a row without pictures, so "has {Picture Count} images" is satisfied as
    // soon as this page comes.
    static Page imagesPage() {
        auto page = std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
            {.tag = "BUTTON", .name = "go", .value = "publish", .text = "publish"}});
        page->pageText = "add images\nthis posting has 0 images";
        return page;
    }
};

TEST_F(RecognisedFlowFixture, EachPageRunsWhereItComesAndAnUnknownOneFailsTheRowByItsAddress) {
    rig.posting.startPosting();
    ASSERT_EQ(browser.navigations.back(), "http://site/post");
    // The copy page comes only sometimes: here it does not.
    const Page area = areaPage();
    // The flow lists a copy page first, but this address matches the area page, and that one must
    // run at once without waiting for the other.
    complete(area, "http://site/k/7?s=area");
    EXPECT_EQ(area->at(0).props.value, "1");
    EXPECT_EQ(area->at(1).clicks, 1);
    EXPECT_TRUE(rig.failures.empty());
    // A page's frames run nothing, and nor does the counter move in a posting.
    EXPECT_EQ(rig.state.intStep, PostingStep::RegionPage);

    // An address that fits no page, with no text that does either, fails the row. The reason gives
    // the flow's name and the address, which is what a user needs to add the missing page.
    complete(emptyPage(), "http://site/k/7?s=somethingnew");
    ASSERT_EQ(rig.failures.size(), 1u);
    EXPECT_EQ(rig.failures[0].page, "unrecognised page");
    EXPECT_EQ(rig.failures[0].reason, "unrecognised page: no page of the flow \"told\" is "
                                      "recognised here on http://site/k/7?s=somethingnew");
}

TEST_F(RecognisedFlowFixture, AWaitReadsThePageAgainUntilWhatItWaitsForIsThere) {
    rig.posting.startPosting();
    const Page images = imagesPage();
    // "no images yet" does not hold the words "has 0 images", so the wait is not met and the press
    // behind it must not go.
    images->pageText = "add images\nthis posting has no images yet";
    complete(images, "http://site/k/7?s=images");
    // The engine does not poll by itself: it asks the browser for another look and goes on when
    // onPageLooked is called. A second look that finds nothing asks for a third.
    EXPECT_EQ(browser.looksAsked, 1);
    EXPECT_EQ(images->at(0).clicks, 0);
    EXPECT_EQ(rig.posting.waitingFor(), Wait::Page);
    // Still not there: read again; the deadline then names what never came.
    rig.posting.onPageLooked();
    EXPECT_EQ(browser.looksAsked, 2);
    // The deadline is given from outside with its length in seconds, and that number goes into the
    // reason. The awaited text is told as filled in, "has 0 images".
    rig.posting.deadlinePassed(std::chrono::seconds(60));
    ASSERT_EQ(rig.failures.size(), 1u);
    EXPECT_EQ(rig.failures[0].reason, "images page: the page did not show \"has 0 images\" "
                                      "within 60 s on http://site/k/7?s=images");
    EXPECT_FALSE(rig.failures[0].timedOut); // the page is there: it is not let go
}

TEST_F(RecognisedFlowFixture, APressThatWaitedGoesOnceThePageShowsWhatItWaitedFor) {
    rig.posting.startPosting();
    const Page images = imagesPage();
    images->pageText = "uploading";
    complete(images, "http://site/k/7?s=images");
    // The text changes on the same page object, with no new load. One more look is enough for the
    // engine to go on from the wait to the press.
    images->pageText = "this posting has 0 images";
    rig.posting.onPageLooked();
    EXPECT_EQ(images->at(0).clicks, 1) << (rig.failures.empty() ? "" : rig.failures[0].reason);
    // The row is put on record before the button is pressed, so a crash between the press and the
    // site's answer still leaves a trace that it may have been published.
    ASSERT_EQ(rig.publishing.size(), 1u); // on record before the press
    // This page is recognised by its text, as the flow gives no address for it. It ends the row,
    // moves on to the next and sends the browser to the home page again.
    complete(pageWithHeading("H1", "", "thanks for posting"), "http://site/k/7?s=posted");
    ASSERT_EQ(rig.outcomes.size(), 1u);
    EXPECT_EQ(rig.outcomes[0].result, RowResult::Published);
    EXPECT_EQ(rig.outcomes[0].page, "thanks");
    EXPECT_EQ(rig.state.intCurrentRow, 2); // the next posting takes the next row
    EXPECT_EQ(browser.navigations.back(), "http://site/");
}

TEST_F(RecognisedFlowFixture, OutcomePagesEndTheRowWithTheSitesOwnWords) {
    // The optional result picks the branch below. With a value, the row ends as soon as the page
    // comes; without one, the page is a failure that is held until the posting is left. The mail
    // page's heading has a double space, which has to be told as one.
    struct Row {
        const char* address;
        Page page;
        std::optional<RowResult> ended; // told as the row's end at once
        std::string failure;            // else the failure's reason, up to its address
        bool endsBatch;
    } rows[] = {
        {"http://site/k/7?s=mail", pageWithHeading("H1", "", "check your email  to publish"),
         RowResult::Awaiting, "", false},
        {"http://site/k/7?s=edit",
         pageWithHeading("DIV", "error-list", "Please supply the postal code"), std::nullopt,
         "refused: the site refused the form: Please supply the postal code", false},
        {"http://site/k/7?s=limit", pageWithHeading("H1", "", "you are posting too rapidly"),
         std::nullopt,
         "limit: the site takes no more postings for now: you are posting too rapidly", true},
    };
    for (Row& row : rows) {
        // The lists are emptied for each case, so that a size of 1 speaks of this case alone.
        rig.outcomes.clear();
        rig.failures.clear();
        rig.posting.startPosting();
        complete(row.page, row.address);
        if (row.ended) {
            ASSERT_EQ(rig.outcomes.size(), 1u) << row.address;
            EXPECT_EQ(rig.outcomes[0].result, *row.ended);
            EXPECT_EQ(rig.outcomes[0].reason, "check your email to publish");
            EXPECT_EQ(statusText(rig.outcomes[0]),
                      "awaiting confirmation: check your email to publish");
            // Once confirmed it goes out as filled: a later edit tells a change by this.
            const auto filled = rig.posting.readRow(rig.outcomes[0].row);
            ASSERT_TRUE(filled);
            EXPECT_EQ(rig.outcomes[0].digest, rig.posting.digestOf(*filled));
            // Loading the home page afterwards must not end the row a second time.
            complete(linkPage("create a posting", "http://site/post"), "http://site/");
            EXPECT_EQ(rig.outcomes.size(), 1u) << "an awaiting row also ended failed";
        } else {
            ASSERT_EQ(rig.failures.size(), 1u) << row.address;
            EXPECT_EQ(rig.failures[0].reason, row.failure + " on " + row.address);
            // Just the limit page stops the rest of the batch. A refused form is the fault of one
            // row, and the others may still go.
            EXPECT_EQ(rig.failures[0].endsBatch, row.endsBatch);
            // The rig holds a failed posting, so no outcome is told yet. Leaving it and then
            // loading the home page gives the row its failed result.
            rig.posting.leavePosting();
            complete(linkPage("create a posting", "http://site/post"), "http://site/");
            ASSERT_EQ(rig.outcomes.size(), 1u);
            EXPECT_EQ(rig.outcomes[0].result, RowResult::Failed);
        }
        // Back to the first row, so that the three cases start alike although an ended row moves
        // the engine on.
        rig.state.intCurrentRow = 1;
    }
}

// The site's words go into a cell: on one line, and cut after 300 bytes.
TEST_F(RecognisedFlowFixture, TheSitesWordsComeOnOneLineAndCutShort) {
    const std::string sentence = "Please supply the postal code.\n  ";
    std::string words;
    // A sentence with its line break and indent is 33 bytes, so thirteen of them make 429. With
    // each break and indent drawn together to one space some 400 remain, still well over the 300
    // at which the words are cut.
    while (words.size() < 400)
        words += sentence;
    rig.posting.startPosting();
    complete(pageWithHeading("DIV", "error-list", words), "http://site/k/7?s=edit");
    ASSERT_EQ(rig.failures.size(), 1u);
    const std::string prefix = "refused: the site refused the form: ";
    const std::string& reason = rig.failures[0].reason;
    // Searching backwards from position 0 can find the prefix at the very start alone, so a result
    // of 0 means the reason begins with it.
    ASSERT_EQ(reason.rfind(prefix, 0), 0u) << reason;
    // Cuts out the site's words, from the end of the prefix to the " on http" that brings in the
    // address.
    const std::string told = reason.substr(prefix.size(), reason.find(" on http") - prefix.size());
    // 300 bytes of the site's words and the three dots that show they were cut.
    EXPECT_EQ(told.size(), 303u) << told;
    EXPECT_EQ(told.find('\n'), std::string::npos);
    EXPECT_EQ(told.find("  "), std::string::npos);
    EXPECT_TRUE(told.ends_with("...")) << told;
}

TEST_F(RecognisedFlowFixture, ARehearsalStopsBeforeThePressThatPublishesAndRecordsNothing) {
    rig.posting.startPosting(PostingMode::Rehearse);
    const Page area = areaPage();
    complete(area, "http://site/k/7?s=area");
    // Each page waits a moment before it acts, to be kept as it came.
    EXPECT_EQ(area->at(1).clicks, 0);
    EXPECT_EQ(browser.looksAsked, 1);
    rig.posting.onPageLooked();
    EXPECT_EQ(area->at(1).clicks, 1);
    const Page images = imagesPage();
    // The awaited text is there already, so it is the publishing mark that stops the button from
    // being pressed, not the wait before it.
    complete(images, "http://site/k/7?s=images");
    rig.posting.onPageLooked();
    EXPECT_EQ(images->at(0).clicks, 0);
    EXPECT_TRUE(rig.publishing.empty());
    // Stopping counts as the end of the rehearsed row: the browser goes home and the next row is
    // taken, but no result, record or cell mark is left behind.
    EXPECT_EQ(browser.navigations.back(), "http://site/");
    complete(linkPage("create a posting", "http://site/post"), "http://site/");
    EXPECT_TRUE(rig.outcomes.empty());
    EXPECT_EQ(rig.state.intCurrentRow, 2);
    // Nothing is marked: the cells are read, not written.
    EXPECT_TRUE(rig.sheet().marks.empty());
}

TEST_F(RecognisedFlowFixture, ARehearsedPageActsOnlyOnceItIsKeptAndOnlyWhileItIsThere) {
    // The rig now stores each page's name with a callback instead of answering at once, so the
    // test decides when a page counts as kept.
    rig.holdPages = true;
    rig.posting.startPosting(PostingMode::Rehearse);
    const Page area = areaPage();
    complete(area, "http://site/k/7?s=area");
    ASSERT_EQ(rig.heldPages.size(), 1u);
    EXPECT_EQ(rig.heldPages[0].first, "area page");
    EXPECT_EQ(browser.looksAsked, 0); // held: its picture is not taken yet
    rig.heldPages[0].second();
    EXPECT_EQ(browser.looksAsked, 1);
    rig.posting.onPageLooked();
    EXPECT_EQ(area->at(1).clicks, 1);

    // Kept only after another page came, it lets nothing run on that one.
    complete(imagesPage(), "http://site/k/7?s=images");
    const Page again = areaPage();
    complete(again, "http://site/k/7?s=area");
    ASSERT_EQ(rig.heldPages.size(), 3u);
    // This callback belongs to the images page, which is gone. The number of looks stays at 1, so
    // nothing can run on the area page on its account.
    rig.heldPages[1].second();
    EXPECT_EQ(browser.looksAsked, 1);
    // The callback of the page now shown does ask for a look, which makes two.
    rig.heldPages[2].second();
    EXPECT_EQ(browser.looksAsked, 2);
}

TEST_F(RecognisedFlowFixture, ARowOfAnotherAccountStartsFromThatAccountsOwnHomePage) {
    // The account is " work " in one row and "work" in the other. The spaces must not count, or
    // the second row would look like a change of account.
    rig.sheet().cells = {
        {{1, 1}, "City"},           {{1, 2}, "E-mail"},          {{1, 3}, "Account"},
        {{2, 1}, "Texas > Austin"}, {{2, 2}, "ann@example.com"}, {{2, 3}, " work "},
        {{3, 1}, "Texas > Dallas"}, {{3, 2}, "bob@example.com"}, {{3, 3}, "work"}};
    rig.state.intCurrentRow = 2;
    rig.workbook.findAdColumns(2, {});
    // The home page loaded so far belongs to the profile in use before. After the change of
    // account it has to be loaded again, and its link is followed when that load is complete, not
    // earlier.
    rig.posting.startPosting();
    EXPECT_EQ(browser.accounts, std::vector<std::string>{"work"});
    EXPECT_EQ(browser.navigations.back(), "http://site/");
    complete(linkPage("create a posting", "http://site/post"), "http://site/");
    EXPECT_EQ(browser.navigations.back(), "http://site/post");
    // The next row of the same account stays in its profile.
    rig.state.intCurrentRow = 3;
    // With the account unchanged there is no switch and no fresh home page: the link is followed
    // straight away and the list of accounts still has one entry.
    rig.posting.startPosting();
    EXPECT_EQ(browser.accounts.size(), 1u);
    EXPECT_EQ(browser.navigations.back(), "http://site/post");
}

} // namespace

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

// The value is compared without its outer blanks and whatever its case, so " NO " is a no. The
// noes are whole words: "00" and "none" are not among them and say yes.
TEST(FlowCondition, ACellSaysYesUnlessItIsEmptyOrOneOfTheNoes) {
    const struct {
        const char* value;
        bool holds;
    } rows[] = {
        {"yes", true}, {"Y", true},       {"1", true},   {"negotiable", true}, {"00", true},
        {"", false},   {"  \t\n", false}, {"no", false}, {" NO ", false},      {"False", false},
        {"0", false},  {"n", false},      {"-", false},  {" - ", false},       {"none", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(conditionHolds(row.value), row.holds) << '"' << row.value << '"';
}

// A site no shipped flow knows: a list filled by script, a tick for some rows
// only, buttons renamed between visits, and a publishing mark on a press the
// site never shows.
const char* const kAdaptingFlow = R"(flow: adapting
start:
  - follow link: create a posting
pages:
  - page: form
    when:
      address: "*?s=edit"
    do:
      - choose option: Furniture
        in: [kind, type]
      - tick: negotiable
        if: "{Negotiable}"
      - press: [Continue, Next]
  - page: preview
    when:
      address: "*?s=preview"
    do:
      - press: publish
        by: value
      - press: never there
        publishes: true
        optional: true
  - page: live
    when:
      holds text: thanks for posting
    outcome: published
    words: [span.posting-address, "a[href*=/d/]"]
)";

// Runs the flow above, where lists and buttons have second names and the press marked as
// publishing is optional and absent from the test pages.
struct AdaptingFlowFixture : ::testing::Test, FakeBrowserHolder {
    PostingRig rig{browser, "http://site/", AfterStepFailure::HoldPosting, flowOf(kAdaptingFlow)};

    AdaptingFlowFixture() {
        // The sheet is filled before findAdColumns runs, because the columns are found from its
        // headings.
        fillNegotiableRows(rig.sheet());
        rig.posting.onWindowLoad();
        rig.startPlacement();
        rig.state.intCurrentRow = 2;
        rig.workbook.findAdColumns(2, {});
        complete(linkPage("create a posting", "http://site/post"), "http://site/");
    }
    void complete(Page page, std::string address) {
        browser.show(std::move(page), std::move(address));
        rig.posting.onDocumentComplete();
    }
    // The tests reach the elements by position: 0 is the list, 1 the tick box, 2 the button. The
    // list's name, its options and the button's caption are what vary between visits.
    static Page form(const std::string& list, std::vector<SelectOption> options,
                     const std::string& caption) {
        return std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
            {.tag = "SELECT", .name = list, .options = std::move(options)},
            {.tag = "INPUT", .name = "negotiable", .type = "checkbox"},
            {.tag = "INPUT", .name = "go", .value = caption, .type = "submit"}});
    }
    // The text is what the live page is recognised by, so a test may pass in whatever elements it
    // needs without changing which page it is.
    static Page thanks(std::initializer_list<ElementSpec> elements) {
        auto page = std::make_shared<FakeDocument>(elements);
        page->pageText = "thanks for posting\nYour posting is live.";
        return page;
    }
};

TEST_F(AdaptingFlowFixture, ATickRunsOnlyForTheRowsWhoseCellSaysYes) {
    const struct {
        std::int16_t row;
        bool ticked;
    } rows[] = {{2, true}, {3, false}, {4, false}};
    for (const auto& row : rows) {
        // The row is set by hand each time, so the case does not depend on where the posting
        // before it left the counter.
        rig.state.intCurrentRow = row.row;
        rig.posting.startPosting();
        const Page page = form("kind", {{"Furniture", "7"}}, "Continue");
        complete(page, "http://site/k/1?s=edit");
        EXPECT_EQ(page->at(1).props.checked, row.ticked) << "row " << row.row;
        // A tick that is passed over must not hold up the actions behind it, so the button is
        // pressed for all three rows.
        EXPECT_EQ(page->at(2).clicks, 1) << "row " << row.row;
        // The form has no page after it here. The posting is left and the home page loaded again,
        // ready for the next start.
        rig.posting.leavePosting();
        complete(linkPage("create a posting", "http://site/post"), "http://site/");
    }
    EXPECT_TRUE(rig.failures.empty()) << rig.failures.front().reason;
}

TEST_F(AdaptingFlowFixture, TheNextWayToFindATargetIsTriedWhenTheFirstIsNotThere) {
    rig.posting.startPosting();
    // "type" and "Next" are the second entries of their lists in the flow. The option is found by
    // its text, and its value, 7, is what the list is set to.
    const Page page = form("type", {{"Furniture", "7"}}, "Next");
    complete(page, "http://site/k/1?s=edit");
    EXPECT_EQ(page->at(0).props.value, "7");
    EXPECT_EQ(page->at(2).clicks, 1);
    EXPECT_TRUE(rig.failures.empty()) << rig.failures.front().reason;
}

TEST_F(AdaptingFlowFixture, AnActionWaitsForWhatThePagesScriptPutsThereLater) {
    rig.posting.startPosting();
    // A list without options stands for one that a script fills later. That is not yet a failure,
    // as the choice may still come before the deadline.
    const Page page = form("kind", {}, "Continue");
    complete(page, "http://site/k/1?s=edit");
    // The list is there but not its choice yet: the page is read again.
    EXPECT_TRUE(rig.failures.empty());
    EXPECT_EQ(browser.looksAsked, 1);
    EXPECT_EQ(rig.posting.waitingFor(), Wait::Page);
    rig.posting.onPageLooked();
    EXPECT_EQ(browser.looksAsked, 2);
    // The options appear on the same page, behind a first entry with an empty value. The next look
    // makes the choice and goes on to the press as well.
    page->at(0).props.options = {{"choose", ""}, {"Furniture", "7"}};
    rig.posting.onPageLooked();
    EXPECT_EQ(page->at(0).props.value, "7");
    EXPECT_EQ(page->at(2).clicks, 1);
    EXPECT_TRUE(rig.failures.empty()) << rig.failures.front().reason;
}

TEST_F(AdaptingFlowFixture, ATargetThatNeverComesFailsThePageAtItsDeadlineNamingIt) {
    rig.posting.startPosting();
    complete(form("kind", {{"Chairs", "3"}}, "Continue"), "http://site/k/1?s=edit");
    rig.posting.deadlinePassed(std::chrono::seconds(60));
    ASSERT_EQ(rig.failures.size(), 1u);
    // Both ways of finding the target are told, each with its own reason: the list "kind" is there
    // but lacks the choice, and there is no list "type" at all.
    EXPECT_EQ(rig.failures[0].reason,
              "form: no choice \"Furniture\" in the list \"kind\"; no list named \"type\" within "
              "60 s on http://site/k/1?s=edit");
    EXPECT_FALSE(rig.failures[0].timedOut); // the page is there: it is not let go
}

TEST_F(AdaptingFlowFixture, ARehearsalThatReachesAPublishedPageTellsItAsTheTruth) {
    rig.posting.startPosting(PostingMode::Rehearse);
    complete(form("kind", {{"Furniture", "7"}}, "Continue"), "http://site/k/1?s=edit");
    rig.posting.onPageLooked(); // kept
    // The flow's next press, "never there", is the one marked as publishing, and this page does
    // not have it. The unmarked "publish" comes first, so a rehearsal has no cause to stop before
    // it.
    const auto preview = std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
        {.tag = "BUTTON", .name = "go", .value = "publish", .text = "Publish my ad"}});
    complete(preview, "http://site/k/1?s=preview");
    rig.posting.onPageLooked();
    // The marked press is not there: the rehearsal did not stop, and the site published.
    EXPECT_EQ(preview->at(0).clicks, 1);
    complete(thanks({{.tag = "A", .href = "http://site/d/7000000001.html", .text = "view it"}}),
             "http://site/k/1?s=done");
    ASSERT_EQ(rig.publishedInRehearsal.size(), 1u);
    // The rig keeps the outcome along with the line for the user, which names the page reached and
    // the last button pressed, so that the mark can be moved to it.
    const auto& [outcome, line] = rig.publishedInRehearsal[0];
    EXPECT_EQ(outcome.result, RowResult::Published);
    EXPECT_EQ(outcome.row, 2);
    EXPECT_EQ(outcome.address, "http://site/d/7000000001.html");
    EXPECT_EQ(line, "the rehearsal reached \"live\" after pressing \"publish\": the site has "
                    "published this row; mark that press \"publishes: true\"");
    EXPECT_TRUE(rig.outcomes.empty()); // told once, as the rehearsal's own
    EXPECT_TRUE(rig.publishing.empty());
    // Apart from that one report the rehearsal ends like any other: the home page again and the
    // next row.
    EXPECT_EQ(browser.navigations.back(), "http://site/");
    EXPECT_EQ(rig.state.intCurrentRow, 3);
}

// The selectors are tried in the flow's order. A span gives its text as the address, while a link
// gives where it leads and not its words "your posting". In the second case the help link does not
// hold /d/ and is passed over. With neither found, the page's own address is taken and a notice
// says so.
TEST_F(AdaptingFlowFixture, APublishedPageWithoutItsWordsElementsGivesItsOwnAddress) {
    const struct {
        std::initializer_list<ElementSpec> elements;
        std::string address;
        bool told;
    } rows[] = {
        {{{.tag = "SPAN", .text = "http://site/d/1.html", .className = "posting-address"}},
         "http://site/d/1.html",
         false},
        {{{.tag = "A", .href = "http://site/help"},
          {.tag = "A", .href = "http://site/d/2.html", .text = "your posting"}},
         "http://site/d/2.html",
         false},
        {{{.tag = "P", .text = "thanks for posting"}}, "http://site/k/1?s=done", true},
    };
    for (const auto& row : rows) {
        rig.outcomes.clear();
        rig.notices.clear();
        rig.posting.startPosting();
        // The closing page is shown straight after the start, without the form or the preview.
        // That works because pages are recognised by what they hold and not by their order.
        browser.show(thanks(row.elements), "http://site/k/1?s=done");
        rig.posting.onDocumentComplete();
        ASSERT_EQ(rig.outcomes.size(), 1u);
        EXPECT_EQ(rig.outcomes[0].address, row.address);
        // The notice is checked against the outcome's own row and not a fixed number, because a
        // published row moves the counter on and the three cases fall on different rows.
        if (row.told)
            EXPECT_EQ(rig.notices,
                      (std::vector<std::pair<std::int16_t, std::string>>{
                          {rig.outcomes[0].row, "no \"span.posting-address\" nor "
                                                "\"a[href*=/d/]\" on the page: its own address "
                                                "was recorded"}}));
        else
            EXPECT_TRUE(rig.notices.empty());
        complete(linkPage("create a posting", "http://site/post"), "http://site/");
    }
}

} // namespace
