/*
 * Tests the operations that act on a loaded page: following a link, filling a field, pressing a
 * button and looking for the verification word. Each test loads a fake page into the posting
 * state, calls an operation, then reads the fake browser's navigations or the writes and clicks
 * counted on the elements. Several cases turn on the difference between finding matches in any
 * case and then looking the name up exactly as passed.
 */
#include "fakes.h"
#include "icu_case_mapping.h"
#include "page_operations.h"
#include "page_text.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

struct PageFixture : ::testing::Test {
    // The page reaches the operations through the state; the fake browser is not told of it and
    // only records navigations.
    void load(std::initializer_list<ElementSpec> specs) {
        page = std::make_shared<FakeDocument>(specs);
        state.setDocPage(page);
    }

    PostingState state;
    FakeBrowser browser;
    IcuCaseMapping upperCase;
    std::vector<std::string> activity;
    // Members are initialized in the order they are declared, so state, browser and upperCase must
    // stay above this one, which is built from them.
    PageOperations operations{state, browser, upperCase,
                              [this](const std::string& line) { activity.push_back(line); }};
    std::shared_ptr<FakeDocument> page;
};

struct LinkRow {
    const char* what;
    std::string text;
    // Empty when no link should be followed.
    std::vector<std::string> navigations;
};

TEST_F(PageFixture, FollowLinkSearchesTheInnerMarkup) {
    // The text is sought inside the markup as written or with its references decoded. "help pages"
    // fails because the closing b tag stands between the words. "austin" passes over the div and
    // takes the first of two links. Empty text would fit anything, yet the link with empty markup
    // is passed over.
    const LinkRow rows[] = {
        {"any case", "post to classifieds", {"http://site/post"}},
        {"first of two matches", "austin", {"http://site/austin"}},
        {"markup splits the text", "help pages", {}},
        {"markup form matches", "b&amp;b", {"http://site/bnb"}},
        {"decoded form matches too", "b&b", {"http://site/bnb"}},
        {"numeric reference decoded", "caf\u00e9", {"http://site/cafe"}},
        {"empty text, first non-empty link", "", {"http://site/austin"}},
        {"no such link", "Dallas", {}},
    };
    for (const auto& row : rows) {
        load({
            {.tag = "a", .inner = "", .href = "http://site/empty"},
            {.tag = "div", .inner = "Austin"},
            {.tag = "A", .inner = "Austin", .href = "http://site/austin"},
            {.tag = "A", .inner = "South Austin", .href = "http://site/south"},
            {.tag = "A", .inner = "Post To Classifieds", .href = "http://site/post"},
            {.tag = "A", .inner = "<b>help</b> pages", .href = "http://site/help"},
            {.tag = "A", .inner = "B&amp;B", .href = "http://site/bnb"},
            {.tag = "A", .inner = "Caf&#233;", .href = "http://site/cafe"},
        });
        // The browser outlives the rows, so addresses from the row before must be cleared.
        browser.navigations.clear();
        operations.FollowLink(row.text);
        EXPECT_EQ(browser.navigations, row.navigations) << row.what;
    }
}

TEST(CharacterReferences, DecodeWhatTheyStandFor) {
    // Decoding is a single pass: "&&amp;;" becomes "&&;" and is not read again. A reference
    // without its semicolon, with an unknown name or with bad digits stays as written. So do 0,
    // the surrogate D800 and 110000, which is one past the last Unicode code point.
    const std::pair<std::string, std::string> rows[] = {
        {"baby &amp; kid stuff", "baby & kid stuff"},
        {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
        {"caf&#233; caf&#xE9; caf&#XE9;", "caf\u00e9 caf\u00e9 caf\u00e9"},
        {"a&nbsp;b", "a\u00a0b"},
        {"&unknown; & &amp &#; &#xZZ; &#0; &#xD800; &#x110000;",
         "&unknown; & &amp &#; &#xZZ; &#0; &#xD800; &#x110000;"},
        {"&&amp;;", "&&;"},
        {"", ""},
    };
    for (const auto& [markup, text] : rows)
        EXPECT_EQ(decodeCharacterReferences(markup), text) << markup;
}

TEST_F(PageFixture, FollowLinkComparesTextsInFullUnicodeUpperCase) {
    // Upper-casing can change the length: "straße" becomes "STRASSE", so a comparison letter by
    // letter would miss it.
    const LinkRow rows[] = {
        {"accented letters", "SÃO PAULO", {"http://site/sp"}},
        {"sharp s grows", "STRASSE", {"http://site/strasse"}},
        {"no Turkish dotless i", "ISTANBUL", {"http://site/istanbul"}},
    };
    for (const auto& row : rows) {
        load({{.tag = "A", .inner = "São Paulo", .href = "http://site/sp"},
              {.tag = "A", .inner = "straße", .href = "http://site/strasse"},
              {.tag = "A", .inner = "istanbul", .href = "http://site/istanbul"}});
        browser.navigations.clear();
        operations.FollowLink(row.text);
        EXPECT_EQ(browser.navigations, row.navigations) << row.what;
    }
}

TEST_F(PageFixture, FollowLinkOnlyNavigatesToWebAddresses) {
    for (const std::string href : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x",
                                   "", "about:blank", "JAVASCRIPT:void(0)"}) {
        // The second link has a web address and must still not be followed: the first match
        // decides, and a refused address ends the search.
        load({{.tag = "A", .inner = "Austin", .href = href},
              {.tag = "A", .inner = "Austin", .href = "http://site/later"}});
        browser.navigations.clear();
        operations.FollowLink("Austin");
        EXPECT_TRUE(browser.navigations.empty()) << href;
    }
    // The scheme is recognized in any case, and the address is passed on as written.
    load({{.tag = "A", .inner = "Austin", .href = "HTTPS://site/a"}});
    operations.FollowLink("Austin");
    EXPECT_EQ(browser.navigations.back(), "HTTPS://site/a");
}

TEST_F(PageFixture, SetFieldValueCountsInputsAndTextAreasOnly) {
    load({
        {.tag = "SELECT", .name = "Ask"},
        {.tag = "TEXTAREA", .name = "PostingBody"},
        {.tag = "input", .name = "FromEMail"},
    });
    operations.SetFieldValue("Ask", "12.5");
    operations.SetFieldValue("PostingBody", "Sofa for sale");
    operations.SetFieldValue("FromEMail", "a@b.c");
    // The SELECT has the right name but is not an INPUT or TEXTAREA, so it must stay unwritten.
    EXPECT_EQ(page->at(0).writes, 0);
    EXPECT_EQ(page->at(1).props.value, "Sofa for sale");
    EXPECT_EQ(page->at(2).props.value, "a@b.c");
}

TEST_F(PageFixture, SetFieldValueMatchesAnyCaseButLooksUpTheNameAsPassed) {
    // The first input matches when case is ignored, but the lookup for "PostingBody" is exact and
    // finds the second by its id, so the text lands there.
    load({{.tag = "INPUT", .name = "postingbody"}, {.tag = "INPUT", .id = "PostingBody"}});
    operations.SetFieldValue("PostingBody", "text");
    EXPECT_EQ(page->at(0).writes, 0);
    EXPECT_EQ(page->at(1).props.value, "text");
}

TEST_F(PageFixture, SetFieldValueWritesOnceForEveryMatch) {
    load({{.tag = "INPUT", .name = "email"}, {.tag = "INPUT", .name = "EMAIL"}});
    operations.SetFieldValue("email", "a@b.c");
    // Both inputs match in any case, and each match looks up "email" again. That lookup finds only
    // the first input, which is therefore written twice.
    EXPECT_EQ(page->at(0).writes, 2);
    EXPECT_EQ(page->at(1).writes, 0);
}

TEST_F(PageFixture, PressButtonByCaptionClicksEveryMatchingInput) {
    load({
        {.tag = "INPUT", .name = "go", .value = "Resend"},
        {.tag = "INPUT", .name = "note", .value = "resend"}, // a text box holding the caption
        {.tag = "BUTTON", .value = "resend"},
        {.tag = "INPUT", .value = "resend it"},
    });
    // The whole caption must match, in any case, so "Resend" is clicked and "resend it" is not.
    // The tag must be INPUT, which rules out the BUTTON.
    operations.PressButton("resend", ButtonLookup::ByCaption);
    EXPECT_EQ(page->at(0).clicks, 1);
    EXPECT_EQ(page->at(1).clicks, 1);
    EXPECT_EQ(page->at(2).clicks, 0);
    EXPECT_EQ(page->at(3).clicks, 0);
}

TEST_F(PageFixture, PressButtonByNameClicksTheNamedLookupPerMatch) {
    load({{.tag = "INPUT", .name = "finishForm"},
          {.tag = "INPUT", .name = "FINISHFORM"},
          {.tag = "TEXTAREA", .name = "finishForm"}});
    operations.PressButton("finishForm", ButtonLookup::ByName);
    // Two INPUTs match in any case, and each match clicks the first element found for
    // "finishForm". The TEXTAREA does not count as a match, or there would be three clicks.
    EXPECT_EQ(page->at(0).clicks, 2);
    EXPECT_EQ(page->at(1).clicks, 0);
}

TEST_F(PageFixture, VerificationWordIsAnInputOfThatName) {
    struct Row {
        ElementSpec field;
        bool hasNone;
    };
    const Row rows[] = {
        {{.tag = "INPUT", .name = "verificationWord"}, false},
        {{.tag = "input", .name = "VERIFICATIONWORD"}, false},
        {{.tag = "TEXTAREA", .name = "verificationWord"}, true},
        {{.tag = "INPUT", .name = "verification"}, true},
    };
    for (const auto& row : rows) {
        // Other elements on both sides make sure the search neither stops at the first element nor
        // lets the last one decide.
        load({{.tag = "P"}, row.field, {.tag = "P"}});
        EXPECT_EQ(operations.HasNoVerificationWord(), row.hasNone)
            << row.field.tag << " " << row.field.name;
    }
}

TEST_F(PageFixture, BeforeAnyPageTheDocumentIsEmpty) {
    // No page was ever set on this state. Each operation must then do nothing rather than fail,
    // and the activity callback may be left out.
    PostingState fresh;
    PageOperations onFresh(fresh, browser, upperCase);
    onFresh.FollowLink("");
    onFresh.SetFieldValue("Ask", "1");
    onFresh.PressButton("finishForm", ButtonLookup::ByName);
    EXPECT_TRUE(onFresh.HasNoVerificationWord());
    EXPECT_TRUE(browser.navigations.empty());
}

TEST_F(PageFixture, ReportsWhatItDid) {
    load({{.tag = "A", .inner = "Austin", .href = "http://site/austin"},
          {.tag = "INPUT", .name = "finishForm"}});
    operations.FollowLink("Austin");
    operations.PressButton("finishForm", ButtonLookup::ByName);
    // Whole lines are compared, in the order of the calls, so a change of wording must be made
    // here too.
    EXPECT_EQ(activity, (std::vector<std::string>{"followed link Austin", "pressed finishForm"}));
}

} // namespace
