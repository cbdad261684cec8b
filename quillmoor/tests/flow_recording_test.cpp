// What a recorded flow is made of: the addresses' patterns, the values the
// user typed said as the row's placeholders, and the file it is written to.
#include "address_pattern.h"
#include "builtin_flows.h"
#include "element_selector.h"
#include "fake_pages.h"
#include "flow_file.h"
#include "flow_recorder.h"
#include "flow_writer.h"
#include "placeholders.h"
#include "posting_rig.h"
#include "recorded_values.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

TEST(AddressPattern, ThePartsThatChangeBetweenVisitsAreStars) {
    const struct {
        const char* address;
        const char* pattern;
    } rows[] = {
        {"http://127.0.0.1:8080/k/0123456789abcdef0123456789abcdef?s=edit", "*?s=edit"},
        {"https://post.example.org/k/9f8e7d6c5b4a3f2e1d0c?s=editimage", "*?s=editimage"},
        {"https://example.org/place/details?id=123456", "*/place/details*"},
        {"https://example.org/place/a1b2c3d4e5f6g7h8/where", "*/where"},
        {"https://example.org/ad/7000000123/edit?step=photos&token=Zx81mQ92kLp0",
         "*/edit?step=photos*"},
        {"https://example.org/post?lang=en&s=preview", "*/post?lang=en&s=preview"},
        {"https://example.org/post?t=9f8e7d6c5b4a&s=type", "*/post?*s=type"},
        {"https://example.org/help/pages#top", "*/help/pages"},
        {"https://example.org/", "*/"},
        {"https://example.org", "*"},
        {"https://example.org/d/0f3c2b1a-4d5e-6f70-8192-a3b4c5d6e7f8/done", "*/done"},
        {"https://example.org/account/login", "*/account/login"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(addressPattern(row.address), row.pattern) << row.address;
    // A pattern must match the address it was made from, or a recorded flow would not recognise
    // its own pages. The two samples cover a star that swallows the path and a star that ends the
    // pattern.
    for (const std::string& address :
         {std::string("http://127.0.0.1:8080/k/0123456789abcdef0123456789abcdef?s=edit"),
          std::string("https://example.org/place/details?id=123456")})
        EXPECT_TRUE(addressMatches(addressPattern(address), address)) << address;
}

TEST(AddressPattern, APostingIdIsTheLastPartOfItsAddress) {
    const struct {
        const char* address;
        const char* id;
    } rows[] = {
        {"https://austin.example.org/fuo/d/oak-sofa/7712345678.html", "7712345678"},
        {"https://example.org/view/d/oak-sofa/abcDEF123", "abcDEF123"},
        {"http://127.0.0.1:8080/d/7000000001.html?x=1#top", "7000000001"},
        {"http://127.0.0.1:8080/ads/7100000002/", "7100000002"},
        {"http://127.0.0.1:8080/", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(postingIdOf(row.address), row.id) << row.address;
    // The managing address is resolved against the home page as a browser resolves a link. A
    // pattern with a leading slash starts at the site's root, so /board/ and the query are lost;
    // without the slash it starts in the home page's folder, so /board/home leads to
    // /board/manage/77; a full address keeps its own host.
    const struct {
        const char* pattern;
        const char* home;
        const char* address;
    } manage[] = {
        {"/manage/{Posting ID}", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/manage/77"},
        {"/manage/{Posting ID}", "https://site.example/board/?lang=en",
         "https://site.example/manage/77"},
        {"manage/{Posting ID}", "https://site.example/board/home",
         "https://site.example/board/manage/77"},
        {"https://post.example.org/manage/{Posting ID}", "http://127.0.0.1:8080/",
         "https://post.example.org/manage/77"},
    };
    for (const auto& row : manage)
        EXPECT_EQ(manageAddress(row.pattern, "77", row.home), row.address) << row.pattern;
}

// Row 2: A the city, B the e-mail, C a title, D a price, E a ZIP, F a text
// with its own placeholder, G a name that holds the title again, H pictures.
struct RecordedRowFixture : ::testing::Test {
    RecordedRowFixture() {
        // Column numbers count from 1 in the order of these headings, so the cells below must
        // stand in the same order. ZIP (5) and Name (7) get no column in the layout: they can be
        // matched by their heading alone.
        layout.headings = {"City", "E-mail", "Title", "Price", "ZIP", "Text", "Name", "Pictures"};
        layout.cityColumn = 1;
        layout.mailColumn = 2;
        layout.adColumns.set(AdField::Title, 3);
        layout.adColumns.set(AdField::Price, 4);
        layout.adColumns.set(AdField::Text, 6);
        layout.adColumns.set(AdField::Pictures, 8);
        row.number = 2;
        row.region = "Texas";
        row.city = "Austin";
        row.email = "ann@example.com";
        // The cells are as the sheet holds them, so the sixth still has {City} in it. The ad's
        // fields further down hold what is sent, with Austin filled in, and a user's typing has to
        // be compared with that.
        row.cells = {"Texas > Austin", "ann@example.com",      "Oak Sofa", "140",
                     "78701",          "Walnut desk, {City}.", "oak sofa", "front.jpg"};
        row.ad.title = "Oak Sofa";
        row.ad.price = "140";
        row.ad.text = "Walnut desk, Austin.";
        // Category and sub-category have no cell of their own here, yet typing "furniture" must
        // still give {Sub Category}.
        row.ad.category = "for sale / wanted";
        row.ad.subCategory = "furniture";
        // Worked out last, because the values come from both the row and the layout. A test that
        // changes either of them must call this again.
        values = rowValues(row, layout);
    }
    RowLayout layout;
    PostingRow row;
    std::vector<RowValue> values;
};

// A typed value is matched as a whole against the row's values, whatever its case, outer spaces or
// closing line end, and 140.00 matches a price of 140. Part of a value is not enough: "Austin, TX"
// stays as typed, with a note that says so. When two columns hold the same value the ad's own
// column wins, and the note names the other one.
TEST_F(RecordedRowFixture, ATypedValueIsThePlaceholderOfTheCellThatHoldsIt) {
    const struct {
        const char* typed;
        const char* written;
        const char* note;
    } rows[] = {
        {"Austin", "{City}", ""},
        {"texas", "{Region}", ""},
        {"ann@example.com", "{E-mail}", ""},
        {"  78701 ", "{ZIP}", ""},
        {"Walnut desk, Austin.", "{Text}", ""},
        {"Walnut desk, Austin.\r\n", "{Text}", ""},
        {"140.00", "{Price}", ""},
        {"furniture", "{Sub Category}", ""},
        {"OAK SOFA", "{Title}",
         "\"OAK SOFA\" is {Title} (column C (Title)); column G (Name) holds it too"},
        {"see photos", "see photos", "typed as is: no cell of row 2 holds \"see photos\""},
        {"", "", ""},
        {"Austin, TX", "Austin, TX", "typed as is: no cell of row 2 holds \"Austin, TX\""},
        // Braces typed are braces, not a column's placeholder nor a broken one.
        {"Size {L}", "Size {{L}}", "typed as is: no cell of row 2 holds \"Size {L}\""},
        {"}", "}}", "typed as is: no cell of row 2 holds \"}\""},
    };
    for (const auto& expected : rows) {
        const RecordedValue recorded = recordedValue(expected.typed, values, 2);
        EXPECT_EQ(recorded.text, expected.written) << '"' << expected.typed << '"';
        EXPECT_EQ(recorded.note, expected.note) << '"' << expected.typed << '"';
        // Text kept as typed must come back unchanged when the flow is run. "Size {L}" is written
        // "Size {{L}}", and filling that with no values at hand gives "Size {L}" again. If the
        // filling gave an error instead of a string, std::get would throw and the test would fail.
        if (recorded.literal) {
            EXPECT_EQ(std::get<std::string>(fillPlaceholders(recorded.text, {})), expected.typed);
        }
    }
}

// Two checks of the same promise: the built-in flows are written, read and written again, then a
// flow made by hand puts awkward names, notes and options through the same path.
TEST(FlowWriter, AWrittenFlowReadsBackTheSame) {
    for (const char* name : {"classic", "today"}) {
        const Flow shipped = std::get<Flow>(parseFlow(*builtinFlowText(name), name));
        // The first writing is the measure, not the built-in text, whose layout and comments may
        // differ from the writer's. The second writing has to equal the first to the letter.
        const std::string once = writeFlow(shipped);
        const FlowLoad again = parseFlow(once, "again.yaml");
        ASSERT_TRUE(std::holds_alternative<Flow>(again)) << once;
        EXPECT_EQ(writeFlow(std::get<Flow>(again)), once) << name;
    }
    // The colon and space in the name would make YAML see a key and a value, so the writer has to
    // quote it. "Publish: now" further down tests the same in a list of targets.
    Flow flow{.name = "recorded: row 2", .homePage = "http://site/"};
    flow.start.push_back({.verb = FlowVerb::FollowLink, .target = "create a posting"});
    FlowPage form{.name = "form", .recognise = {.address = "*?s=edit", .text = "create a posting"}};
    form.note = "the form";
    form.actions.push_back({.verb = FlowVerb::ReadCity});
    // The note has a line break in it. The writer must put a comment mark before both lines, or
    // "second line" would be read as part of the flow.
    form.actions.push_back({.verb = FlowVerb::SetField,
                            .target = "price",
                            .by = FlowMatch::Name,
                            .value = "{Price}",
                            .otherTargets = {"amount"},
                            .note = "typed as is: no cell of row 2 holds \"x\"\nsecond line"});
    // A second target may be looked for in another way than the first: {City} is an option's text,
    // while "3" is an option's value. The entries of otherBy go with those of otherTargets by
    // position.
    form.actions.push_back({.verb = FlowVerb::ChooseRadio,
                            .target = "{City}",
                            .by = FlowMatch::Text,
                            .in = "n",
                            .otherTargets = {"3"},
                            .otherBy = {FlowMatch::Value}});
    // The condition is turned round by unless, so losing that flag on the way to the file would
    // tick the box for exactly the wrong rows.
    form.actions.push_back({.verb = FlowVerb::Tick,
                            .target = "negotiable",
                            .by = FlowMatch::Name,
                            .condition = FlowCondition{.value = "{Negotiable}", .unless = true}});
    // An upload with no target named must survive the writing and reading too, since the count of
    // six actions below includes it.
    form.actions.push_back({.verb = FlowVerb::UploadPictures, .by = FlowMatch::Name});
    form.actions.push_back({.verb = FlowVerb::Press,
                            .target = "go",
                            .by = FlowMatch::Name,
                            .otherTargets = {"Publish: now"},
                            .otherBy = {FlowMatch::Caption},
                            .publishes = true});
    // The page is copied into the flow here, so its actions have to be complete by now; a later
    // change to form would not reach the flow.
    flow.pages.push_back(form);
    // The second selector has square brackets of its own, which would upset a bracketed YAML list
    // if written without quotes.
    flow.pages.push_back({.name = "done",
                          .recognise = {.address = "*?s=done"},
                          .outcome = FlowOutcome::Published,
                          .words = {"span.posting-address", "a[href*=/d/]"}});
    // The extra lines given to the writer come out as comments at the very top, ahead of the
    // flow's name.
    const std::string text = writeFlow(flow, {"Recorded from http://site/ on 2027-01-04, row 2."});
    EXPECT_TRUE(text.starts_with("# Recorded from http://site/ on 2027-01-04, row 2.\n")) << text;
    // The note stands right above its action and at the same indent, with a mark on both of its
    // lines. Two targets without ways of their own are written as one short list.
    EXPECT_NE(text.find("      # typed as is: no cell of row 2 holds \"x\"\n      # second line\n"
                        "      - set field: [price, amount]\n"),
              std::string::npos)
        << text;
    const FlowLoad read = parseFlow(text, "recorded.yaml");
    ASSERT_TRUE(std::holds_alternative<Flow>(read)) << text;
    const Flow& back = std::get<Flow>(read);
    EXPECT_EQ(back.name, flow.name);
    EXPECT_EQ(back.homePage, flow.homePage);
    ASSERT_EQ(back.pages.size(), 2u);
    // The indexes below follow the order in which the actions were added: 1 sets the price, 2
    // chooses the city, 3 ticks, 5 presses and publishes. The size check comes first so that a
    // lost action stops the test before a bad index is used.
    const auto& actions = back.pages[0].actions;
    ASSERT_EQ(actions.size(), 6u);
    EXPECT_EQ(actions[1].otherTargets, std::vector<std::string>{"amount"});
    EXPECT_EQ(actions[2].otherBy, std::vector<FlowMatch>{FlowMatch::Value});
    // The condition is optional, so its presence is tested before unless is read.
    EXPECT_TRUE(actions[3].condition && actions[3].condition->unless);
    EXPECT_EQ(actions[5].otherTargets, std::vector<std::string>{"Publish: now"});
    EXPECT_TRUE(actions[5].publishes);
    EXPECT_EQ(back.pages[1].words, flow.pages[1].words);
    // Only the notes, comments, are not read back.
    Flow noteless = flow;
    // With the page's note and the one action's note taken from a copy, both flows must be written
    // alike. This also covers the fields not compared one by one above, such as the recognising
    // text and the upload.
    noteless.pages[0].note.clear();
    noteless.pages[0].actions[1].note.clear();
    EXPECT_EQ(writeFlow(back), writeFlow(noteless));
}

} // namespace

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

// What the recorder is told when a text field is filled. Fields not named here keep their
// defaults, so a test sets just what its case turns on.
UserInput typed(const std::string& name, const std::string& value) {
    return {.kind = UserInput::Kind::Typed,
            .target = {.tag = "INPUT", .type = "text", .name = name},
            .value = value};
}

// A submit input shows its value as its caption, so both get the same text. With shared set, other
// buttons of the page have the same name and the name no longer tells which was pressed; the
// recorder must then go by the caption.
UserInput pressed(const std::string& name, const std::string& caption, bool shared = false) {
    return {.kind = UserInput::Kind::Press,
            .target = {.tag = "INPUT",
                       .type = "submit",
                       .name = name,
                       .caption = caption,
                       .value = caption,
                       .nameShared = shared}};
}

UserInput followed(const std::string& text) {
    return {.kind = UserInput::Kind::Link, .target = {.tag = "A", .caption = text}};
}

// The elements passed in come before the heading in the document. The page's text is set to the
// heading alone, so words inside the other elements can be found through those elements but not in
// the page's text.
Page headed(const std::string& heading, std::initializer_list<ElementSpec> more = {}) {
    auto page = std::make_shared<FakeDocument>(more);
    page->add({.tag = "H1", .text = heading});
    page->pageText = heading;
    return page;
}

// One posting by hand on a site whose form comes back with its errors once,
// whose photos go up one a visit, and whose last page links to the posting.
TEST_F(RecordedRowFixture, ARecordedPostingIsTheFlowThatPostsEveryRowLikeIt) {
    // The recorder gets the number of the row being posted, the values to match typing against and
    // the row's picture files.
    FlowRecorder recorder(2, values, {"front.jpg"});
    // A key like this differs from one posting to the next. It has to vanish from the flow, which
    // is why the expected patterns below begin with *?s= and keep just the step.
    const std::string key = "/k/0123456789abcdef0123456789abcdef";
    // What is done on the home page becomes the flow's start, not one of its pages.
    recorder.pageLoaded("http://site/", *linkPage("create a posting", "http://site/post"));
    recorder.userInput(followed("create a posting"));
    recorder.pageLoaded("http://site" + key + "?s=edit", *headed("create a posting"));
    recorder.userInput(typed("PostingTitle", "Oak Sofa"));
    recorder.userInput(typed("price", "140"));
    // The postal field is left empty at first and filled in after the refusal. The flow gets one
    // action for it, in the place of this first visit and with the later value, {ZIP}.
    recorder.userInput(typed("postal", ""));
    recorder.userInput(typed("note", "see photos"));
    // Both the option's text and its value are reported. The text matches the row's city, so the
    // flow chooses {City} and the site's own number 3 is not written. A "read city" action goes in
    // ahead of the choice.
    recorder.userInput({.kind = UserInput::Kind::Chosen,
                        .target = {.tag = "SELECT", .name = "town"},
                        .value = "Austin",
                        .optionValue = "3"});
    recorder.userInput({.kind = UserInput::Kind::Checkbox,
                        .target = {.tag = "INPUT", .type = "checkbox", .name = "negotiable"},
                        .checked = true});
    // The recorder is told that a password field was used but gets no value for it. In the flow
    // this becomes a stop where the user types it.
    recorder.userInput({.kind = UserInput::Kind::Password,
                        .target = {.tag = "INPUT", .type = "password", .name = "secret"}});
    recorder.userInput(pressed("go", "Next"));
    // The form comes back with the site's errors; the user mends the postal code.
    recorder.pageLoaded("http://site" + key + "?s=edit",
                        *headed("create a posting", {{.tag = "DIV",
                                                      .text = "Please supply the postal code",
                                                      .className = "error-list"}}));
    recorder.userInput(typed("postal", "78701"));
    recorder.userInput(pressed("go", "Next"));
    // One photo a visit, then a link on.
    for (int visit = 0; visit < 2; ++visit) {
        recorder.pageLoaded("http://site" + key + "?s=photos", *headed("add photos"));
        if (visit == 0) {
            recorder.userInput({.kind = UserInput::Kind::Files,
                                .target = {.tag = "INPUT", .type = "file", .name = "photo"},
                                .files = {"front.jpg"}});
            recorder.userInput(pressed("upload", "Upload photo"));
        }
    }
    // This link is followed on the second photo visit, yet it lands in the same page of the flow,
    // after the upload.
    recorder.userInput(followed("Done with photos"));
    recorder.pageLoaded("http://site" + key + "?s=review", *headed("review your ad"));
    // The name "go" is shared here, so the flow presses by caption alone, while the form's button
    // above keeps both ways. As the last press before the site's closing page it is the one marked
    // as publishing.
    recorder.userInput(pressed("go", "Publish my ad", true));
    // Two links are on the page, and the help link comes first. The recorder must pick the one
    // that leads to a posting, which gives the selector a[href*=/d/].
    recorder.pageLoaded(
        "http://site" + key + "?s=done",
        *headed("Your ad is live!", {{.tag = "A", .href = "http://site/help", .text = "help"},
                                     {.tag = "A",
                                      .href = "http://site/d/7000000001.html",
                                      .text = "http://site/d/7000000001.html"}}));
    // Seven loads count as six pages, and the flow has five, since the two photo visits become
    // one.
    EXPECT_EQ(recorder.pages(), 6u);

    ASSERT_TRUE(recorder.outcome());
    EXPECT_EQ(recorder.outcome()->posting, "http://site/d/7000000001.html");
    const Flow flow = recorder.flow("recorded", "http://site/");
    const std::string text = writeFlow(flow);
    // The text is read back before it is compared, so a flow that looks right but cannot be parsed
    // fails here with its full text.
    const FlowLoad read = parseFlow(text, "recorded.yaml");
    ASSERT_TRUE(std::holds_alternative<Flow>(read)) << text;
    // The whole file is compared to the letter, so a change in the writer's spacing, quoting,
    // notes or order of actions shows up here. The fields stand in the order in which the user
    // first touched them.
    EXPECT_EQ(text, R"(flow: recorded
home page: http://site/

start:
  - follow link: create a posting

pages:
  # The form came back with the site's errors: the row fails with them.
  - page: refused form
    when:
      address: "*?s=edit"
      holds element: div.error-list
    outcome: refused
    words: div.error-list

  - page: create a posting
    when:
      address: "*?s=edit"
    do:
      # "Oak Sofa" is {Title} (column C (Title)); column G (Name) holds it too
      - set field: PostingTitle
        to: "{Title}"
      - set field: price
        to: "{Price}"
      - set field: postal
        to: "{ZIP}"
      # typed as is: no cell of row 2 holds "see photos"
      - set field: note
        to: see photos
      - read city
      - choose option: "{City}"
        in: town
      - tick: negotiable
      # a password is never recorded: the user types it
      - leave to user when: secret
      - press: [go, Next]
        by: [name, caption]

  # One picture a visit: the page comes back with each.
  - page: add photos
    when:
      address: "*?s=photos"
    do:
      - upload pictures: photo
      - follow link: Done with photos

  - page: review your ad
    when:
      address: "*?s=review"
    do:
      - press: Publish my ad
        publishes: true

  # The posting's end: what the site says once it has taken it.
  - page: Your ad is live
    when:
      address: "*?s=done"
      holds text: Your ad is live!
    outcome: published
    words: a[href*=/d/]
)") << text;
}

TEST_F(RecordedRowFixture, PicturesSentAtOnceWaitForTheCountThePageShows) {
    // Two pictures, so that the count the page shows, 2, can be told from the 0 it starts with.
    FlowRecorder recorder(2, values, {"front.jpg", "side.png"});
    recorder.pageLoaded("http://site/", *linkPage("create a posting", "http://site/post"));
    recorder.userInput(followed("create a posting"));
    const Page images = headed("add images");
    images->pageText = "add images\nthis posting has 0 images";
    recorder.pageLoaded("http://site/k/0123456789abcdef0123456789abcdef?s=editimage", *images);
    // An input that takes several files gets both in one go. The page stays where it is while they
    // are sent, so the flow needs something to wait for before it presses on.
    recorder.userInput({.kind = UserInput::Kind::Files,
                        .target = {.tag = "INPUT", .type = "file", .name = "picture"},
                        .files = {"front.jpg", "side.png"},
                        .multiple = true});
    UserInput done = pressed("go", "done with images", true);
    // These are the lines on the page at the moment of the press. "0 images" has become "2
    // images", the number of files sent, and so that line with {Picture Count} in place of the 2
    // is what the flow waits for.
    done.pageLines = {"add images", "this posting has 2 images", "front.jpg", "side.png"};
    recorder.userInput(done);
    recorder.pageLoaded("http://site/k/0123456789abcdef0123456789abcdef?s=posted",
                        *headed("thanks for posting"));
    const Flow flow = recorder.flow("recorded", "http://site/");
    // One page for the images and one for the end: the home page is not among them.
    ASSERT_EQ(flow.pages.size(), 2u);
    const auto& actions = flow.pages[0].actions;
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].verb, FlowVerb::UploadPictures);
    EXPECT_EQ(actions[1].verb, FlowVerb::WaitFor);
    EXPECT_EQ(actions[1].target, "this posting has {Picture Count} images");
    EXPECT_EQ(actions[2].target, "done with images");
    EXPECT_TRUE(actions[2].publishes);
    // A page with no link to the posting: its own address is the posting's.
    EXPECT_TRUE(flow.pages[1].words.empty());
    EXPECT_EQ(recorder.outcome()->posting,
              "http://site/k/0123456789abcdef0123456789abcdef?s=posted");
}

// A site's errors shown in an element whose class or id a selector cannot
// name: the flow takes the one it can, and reads back.
TEST_F(RecordedRowFixture, ARefusalIsRecognisedByASelectorTheFlowCanReadBack) {
    // In the first row the class sm:border-error has a colon in it, so the next class, text-error,
    // is taken. In the second the id form.error has a dot, which a selector would read as a class,
    // so the role attribute serves instead.
    const struct {
        ElementSpec errors;
        const char* selector;
    } pages[] = {
        {{.tag = "DIV", .text = "Please supply the ZIP", .className = "sm:border-error text-error"},
         "div.text-error"},
        {{.tag = "P",
          .id = "form.error",
          .text = "Please supply the ZIP",
          .attributes = {{"role", "alert"}}},
         "p[role=alert]"},
    };
    for (const auto& page : pages) {
        // A new recorder for each case, as it gathers what it is told over the whole posting.
        FlowRecorder recorder(2, values, {});
        const std::string edit = "http://site/k/0123456789abcdef0123456789abcdef?s=edit";
        recorder.pageLoaded("http://site/", *linkPage("create a posting", "http://site/post"));
        recorder.userInput(followed("create a posting"));
        recorder.pageLoaded(edit, *headed("create a posting"));
        recorder.userInput(pressed("go", "Next"));
        // The same address with an error element after a press is what the recorder takes for a
        // refusal.
        recorder.pageLoaded(edit, *headed("create a posting", {page.errors}));
        recorder.userInput(typed("postal", "78701"));
        recorder.userInput(pressed("go", "Next", true));
        recorder.pageLoaded("http://site/k/0123456789abcdef0123456789abcdef?s=posted",
                            *headed("thanks for posting"));
        const Flow flow = recorder.flow("recorded", "http://site/");
        // The flow must have a page before the first one is looked at; the refused page is
        // expected there, ahead of the form.
        ASSERT_FALSE(flow.pages.empty());
        EXPECT_EQ(flow.pages[0].outcome, FlowOutcome::Refused);
        EXPECT_EQ(flow.pages[0].recognise.element, page.selector);
        // Writing and parsing prove that the selector can be used and not merely stored.
        const std::string text = writeFlow(flow);
        EXPECT_TRUE(std::holds_alternative<Flow>(parseFlow(text, "recorded.yaml"))) << text;
    }
}

// One picture a visit, each with its own words typed first: the upload is
// still the file input's.
TEST_F(RecordedRowFixture, APictureAVisitIsSentInItsOwnInputWhateverIsTypedFirst) {
    FlowRecorder recorder(2, values, {"front.jpg"});
    const std::string photos = "http://site/k/0123456789abcdef0123456789abcdef?s=photos";
    recorder.pageLoaded("http://site/", *linkPage("create a posting", "http://site/post"));
    recorder.userInput(followed("create a posting"));
    recorder.pageLoaded(photos, *headed("add photos"));
    // The words are typed into another input before the file is chosen. Were the upload tied to
    // the first input touched, its target would be "caption" and the picture would have nowhere to
    // go.
    recorder.userInput(typed("caption", "the front"));
    recorder.userInput({.kind = UserInput::Kind::Files,
                        .target = {.tag = "INPUT", .type = "file", .name = "photo"},
                        .files = {"front.jpg"}});
    recorder.userInput(pressed("upload", "Upload photo"));
    // The page coming back at the same address after the upload is what shows that pictures go up
    // one a visit.
    recorder.pageLoaded(photos, *headed("add photos"));
    recorder.userInput(pressed("go", "Publish", true));
    recorder.pageLoaded("http://site/k/0123456789abcdef0123456789abcdef?s=posted",
                        *headed("thanks for posting"));
    const Flow flow = recorder.flow("recorded", "http://site/");
    ASSERT_FALSE(flow.pages.empty());
    ASSERT_FALSE(flow.pages[0].actions.empty());
    // The upload comes first among the page's actions, even though the caption was typed before
    // it.
    EXPECT_EQ(flow.pages[0].actions[0].verb, FlowVerb::UploadPictures);
    EXPECT_EQ(flow.pages[0].actions[0].target, "photo");
}

} // namespace
