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

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

const std::vector<SelectOption> kConditions = {
    {"-", ""}, {"new", "10"}, {"like new", "20"}, {"good", "40"}};

TEST_F(PageFixture, AChoiceEqualToTheWantedTextWinsOverOneThatContainsIt) {
    struct Row {
        const char* wanted;
        ChoiceLookup lookup;
        std::string value; // what the list is set to; empty: nothing chosen
    } rows[] = {
        {"new", ChoiceLookup::ByText, "10"},         // "like new" contains it, but comes second
        {"  LIKE NEW ", ChoiceLookup::ByText, "20"}, // case and blanks around aside
        {"goo", ChoiceLookup::ByText, "40"},         // contained
        {"40", ChoiceLookup::ByValue, "40"},         {"excellent", ChoiceLookup::ByText, ""},
    };
    for (const Row& row : rows) {
        load({{.tag = "SELECT", .name = "condition", .options = kConditions}});
        std::string lacked;
        const auto chosen = operations.ChooseOption("condition", row.wanted, row.lookup, lacked);
        EXPECT_EQ(page->at(0).props.value, row.value) << row.wanted;
        EXPECT_EQ(chosen.has_value(), !row.value.empty()) << row.wanted;
        if (!chosen) {
            EXPECT_EQ(lacked, "no choice \"excellent\" in the list \"condition\"");
        }
    }
    load({});
    std::string lacked;
    EXPECT_FALSE(operations.ChooseOption("condition", "new", ChoiceLookup::ByText, lacked));
    EXPECT_EQ(lacked, "no list named \"condition\"");
}

// The radio buttons share one block whose text holds every label: only each
// button's own label tells them apart.
TEST_F(PageFixture, ARadioButtonIsChosenByItsOwnLabel) {
    const auto categories = [this] {
        load({{.tag = "FIELDSET",
               .text = "for sale by owner antiques - by owner furniture - by owner",
               .className = "categories"},
              {.tag = "INPUT",
               .name = "id",
               .value = "101",
               .type = "radio",
               .label = "antiques - by owner"},
              {.tag = "INPUT",
               .name = "id",
               .value = "113",
               .type = "radio",
               .label = "furniture - by owner"},
              {.tag = "INPUT",
               .name = "other",
               .value = "9",
               .type = "radio",
               .label = "furniture"}});
    };
    struct Row {
        const char* wanted;
        ChoiceLookup lookup;
        int chosen; // position on the page; -1 for none
    } rows[] = {
        {"furniture", ChoiceLookup::ByText, 2},
        {"ANTIQUES - BY OWNER", ChoiceLookup::ByText, 1},
        {"113", ChoiceLookup::ByValue, 2},
        {"for sale by owner", ChoiceLookup::ByText, -1}, // the block's text, not a label
    };
    for (const Row& row : rows) {
        categories();
        std::string lacked;
        const auto chosen = operations.ChooseRadio("id", row.wanted, row.lookup, lacked);
        for (int position = 1; position <= 3; ++position)
            EXPECT_EQ(page->at(static_cast<std::size_t>(position)).props.checked,
                      position == row.chosen)
                << row.wanted << " at " << position;
        EXPECT_EQ(chosen.has_value(), row.chosen >= 0) << row.wanted;
    }
}

TEST_F(PageFixture, ButtonsOfEitherKindArePressedByNameCaptionOrValueUnlessHidden) {
    const std::initializer_list<ElementSpec> buttons = {
        {.tag = "BUTTON", .name = "go", .value = "continue", .text = " continue "},
        {.tag = "BUTTON", .name = "go", .value = "publish", .text = "publish"},
        {.tag = "BUTTON", .name = "keep", .value = "1", .text = "continue", .visible = false},
        {.tag = "INPUT", .name = "finish", .value = "continue", .type = "submit"},
    };
    struct Row {
        const char* target;
        ButtonLookup lookup;
        std::vector<int> clicks;
    } rows[] = {
        {"continue", ButtonLookup::ByCaption, {1, 0, 0, 1}},
        {"publish", ButtonLookup::ByValue, {0, 1, 0, 0}},
        {"keep", ButtonLookup::ByName, {0, 0, 0, 0}},
        {"go", ButtonLookup::ByName, {1, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        load(buttons);
        operations.PressButton(row.target, row.lookup);
        std::vector<int> clicks;
        for (std::size_t i = 0; i < 4; ++i)
            clicks.push_back(page->at(i).clicks);
        EXPECT_EQ(clicks, row.clicks) << row.target;
    }
}

TEST(AddressPatterns, AStarStandsForAnyRunOfCharacters) {
    struct Row {
        const char* pattern;
        const char* address;
        bool matches;
    } rows[] = {
        {"*?s=area", "http://site/k/ab12?s=area", true},
        {"*?s=area", "http://site/k/ab12?s=subarea", false},
        {"*?s=area", "http://site/k/ab12?s=area&x=1", false},
        {"http://site/*/post*", "http://site/texas/austin/post/x", true},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXcYb", false},
        {"exact", "exact", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(addressMatches(row.pattern, row.address), row.matches)
            << row.pattern << " " << row.address;
}

} // namespace

namespace {

TEST(CutAtCharacter, CutsLongTextsBetweenCharactersOnly) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string cut;
    } rows[] = {
        {"short", 40, "short"},
        {"exactly", 7, "exactly"},
        {"one too long", 11, "one too lon..."},
        {"caf\xC3\xA9 au lait", 4, "caf..."}, // é is two bytes: not halved
        {"\xE2\x80\xA6\xE2\x80\xA6", 4, "\xE2\x80\xA6..."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(quillmoor::cutAtCharacter(row.text, row.limit), row.cut) << row.text;
}

} // namespace
