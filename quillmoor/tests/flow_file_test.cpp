/*
 * Checks how a flow's YAML text becomes pages and actions, and what is said when it cannot.
 * parseFlow gives either a Flow or a list of errors; errorsOf turns the errors into texts, so that
 * tests compare whole messages with their line and column. The shipped flows go through the same
 * parser as the small texts written here. Placeholder names are a second check,
 * flowPlaceholderProblems, made on a Flow that has already loaded, because it depends on the
 * workbook's headings.
 */
#include "builtin_flows.h"
#include "element_selector.h"
#include "flow_file.h"
#include "flow_placeholders.h"
#include "flow_verbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quillmoor;

// A load that holds a flow gives an empty list, so comparing with an empty list is also the check
// for success.
std::vector<std::string> errorsOf(const FlowLoad& load) {
    std::vector<std::string> texts;
    if (const auto* errors = std::get_if<std::vector<FlowError>>(&load))
        for (const FlowError& error : *errors)
            texts.push_back(error.text());
    return texts;
}

// The name must be one that builtinFlowText knows, since its result is dereferenced. EXPECT is
// used because ASSERT cannot stand in a function that returns a value; after a failure the caller
// gets an empty Flow and must check sizes before it takes an index.
Flow loaded(std::string_view name) {
    const FlowLoad load = parseFlow(*builtinFlowText(name), std::string(name) + ".yaml");
    EXPECT_EQ(errorsOf(load), std::vector<std::string>{}) << name;
    return std::get_if<Flow>(&load) ? std::get<Flow>(load) : Flow{};
}

// Lets a test compare all pages and their order at once, with the names in the failure message.
std::vector<std::string> pageNames(const Flow& flow) {
    std::vector<std::string> names;
    for (const FlowPage& page : flow.pages)
        names.push_back(page.name);
    return names;
}

TEST(FlowFile, TheShippedFlowsLoad) {
    const Flow classic = loaded("classic");
    EXPECT_TRUE(classic.counted);
    // One page for each step after F2's, in the counter's order.
    EXPECT_EQ(pageNames(classic),
              (std::vector<std::string>{"region page", "city page", "category page",
                                        "sub-category page", "posting form", "preview page",
                                        "images page", "confirmation page", "help page",
                                        "resend page", "resend confirmation"}));
    // Stops the test before start[0] is read from an empty list.
    ASSERT_EQ(classic.start.size(), 1u);
    EXPECT_EQ(classic.start[0].verb, FlowVerb::FollowLink);
    EXPECT_EQ(classic.start[0].target, "{Region}");
    // Index 9 is the resend page in the list above, and 1 its second action. A page added before
    // it shifts this index and the 7 used below.
    const FlowAction& resend = classic.pages[9].actions[1];
    // As a pair, verb and match show up together in one failure.
    EXPECT_EQ((std::pair{resend.verb, resend.by}),
              (std::pair{FlowVerb::Press, FlowMatch::Caption}));
    // The line of this action in the text of the classic flow, so adding or removing a line above
    // it there changes the number.
    EXPECT_EQ(resend.place.line, 66);
    EXPECT_EQ(classic.pages[7].outcome, FlowOutcome::Published);

    const Flow today = loaded("today");
    EXPECT_FALSE(today.counted);
    // A flow that is not counted cannot tell its pages by their order, so each needs something to
    // recognise it by.
    for (const FlowPage& page : today.pages)
        EXPECT_FALSE(page.recognise.empty()) << page.name;
    // Counts the marked presses over all posting pages. With none, a rehearsal would not know
    // where to stop; here exactly one is expected. Pages of the renew, edit and delete tasks are
    // not in this list.
    int publishing = 0;
    for (const FlowPage& page : today.pages)
        for (const FlowAction& action : page.actions)
            publishing += action.publishes ? 1 : 0;
    EXPECT_EQ(publishing, 1);
}

// Each row gives a text and all the errors it must cause, in order. A key or value at fault is
// named by its own place, a problem of the whole action by the place where the action starts.
TEST(FlowFile, ProblemsAreToldWithTheirLineAndColumn) {
    const std::string head = "flow: mine\npages:\n  - page: form\n    when: {address: \"*/edit\"}\n"
                             "    do:\n";
    const struct {
        std::string yaml;
        // The full list, so an extra error fails the row as a missing one does. One mistake can
        // cause two: "counted: yes" is refused as not being true or false, and the flow then
        // counts as uncounted, so its page without "when" is reported too.
        std::vector<std::string> errors;
    } rows[] = {
        {head + "      - folow link: next\n",
         {"f.yaml:6:9: unknown action \"folow link\" (the actions: follow link, set field, "
          "choose option, choose radio, tick, clear, press, upload pictures, wait for, wait "
          "until gone, leave to user when, go home, next row, read city, read e-mail; with them: "
          "to, in, by, optional, publishes, if, unless)"}},
        {head + "      - set field: PostingTitle\n",
         {"f.yaml:6:9: \"set field\" needs the value to give: \"to: VALUE\""}},
        {head + "      - follow link: next\n        by: name\n",
         {"f.yaml:7:13: \"follow link\" finds its target by text, not \"name\""}},
        {head + "      - press: go\n        by: element\n",
         {"f.yaml:7:13: \"press\" finds its target by caption or name or value, not "
          "\"element\""}},
        {head + "      - follow link: \"{City\"\n",
         {"f.yaml:6:22: the placeholder \"{City\" is not closed with \"}\""}},
        {head + "      - wait for: \"div..x\"\n        by: element\n",
         {"f.yaml:6:9: \"div..x\" is no element this program can look for"}},
        {head + "      - follow link: a\n        press: b\n",
         {"f.yaml:7:9: one action per entry: \"press\" follows \"follow link\" (start another "
          "with \"- \")"}},
        {head + "      - go home: now\n", {"f.yaml:6:18: \"go home\" takes nothing after it"}},
        {head + "      - press\n", {"f.yaml:6:9: \"press\" needs what it acts on: \"press: ...\""}},
        {head + "      - follow link: a\n        publishes: true\n",
         {"f.yaml:6:9: only a press publishes"}},
        {head + "      - follow link: [a, {b: c}]\n", {"f.yaml:6:26: expected a text here"}},
        {head + "      - press: []\n",
         {"f.yaml:6:16: an empty list names nothing: give one or more, tried in order"}},
        {head + "      - wait for: [\"#ok\", \"div[x\"]\n        by: element\n",
         {"f.yaml:6:9: \"div[x\" is no element this program can look for"}},
        {head + "      - tick: a\n        if: \"{C}\"\n        unless: \"{D}\"\n",
         {"f.yaml:8:9: an action runs \"if\" or \"unless\", not both"}},
        {"flow: mine\ncounted: true\npages:\n  - page: form\n    do:\n      - press: go\n"
         "  - page: thanks\n    outcome: published\n",
         {"f.yaml:7:5: no press is marked \"publishes: true\": a rehearsal would not know where to "
          "stop, and a batch could not note the row before it publishes"}},
        {"flow: mine\npages:\n  - page: a\n    do: []\n",
         {"f.yaml:3:5: the page \"a\" says nothing to recognise it by: give it \"when:\" (or make "
          "the flow counted)"}},
        {"flow: mine\ncounted: true\npages:\n  - page: a\n  - page: a\n",
         {"f.yaml:5:5: two pages are named \"a\""}},
        {"flow: mine\ncounted: yes\npages:\n  - page: a\n",
         {"f.yaml:2:10: expected true or false, not \"yes\"",
          "f.yaml:4:5: the page \"a\" says nothing to recognise it by: give it \"when:\" (or "
          "make the flow counted)"}},
        {"flow: mine\ncounted: true\npages:\n  - page: a\n    words: .x\n",
         {"f.yaml:4:5: \"words\" belong to an outcome: give the page \"outcome:\" too"}},
        {"flow: mine\ncounted: true\npages:\n  - page: a\n    outcome: done\n",
         {"f.yaml:5:14: unknown outcome \"done\" (the outcomes: published, awaiting, refused, "
          "limited, renewed, deleted)"}},
        {"flow: mine\npages:\n  - page: a\n    when: {address: x}\nrenew:\n  - page: r\n"
         "    when: {address: y}\n    do:\n      - press: Renew\n",
         {"f.yaml:5:1: \"renew\" starts at the posting's own page: give the flow \"manage "
          "page:\" (with {Posting ID} in it)",
          "f.yaml:5:1: no press of the \"renew\" pages is marked \"publishes: true\": a rehearsal "
          "would not know where to stop, and a batch could not note the row before it changes "
          "the posting"}},
        {"flow: mine\nmanage page: /manage/x\nrenew after: two days\npages:\n  - page: a\n"
         "    when: {address: x}\n",
         {"f.yaml:3:14: \"renew after\" is a whole number and minutes, hours or days, such as "
          "\"48 hours\", not \"two days\"",
          "f.yaml: \"manage page\" names no {Posting ID}"}},
        {"flow: mine\ncounted: true\nmanage page: /m/{Posting ID}\npages:\n  - page: a\n"
         "delete:\n  - page: d\n    do:\n      - press: Delete\n        publishes: true\n",
         {"f.yaml:6:1: a counted flow has no tasks: its pages come in their order"}},
        {"flow: mine\ncounted: true\npages:\n  - page: a\n    when: {adress: x}\n",
         {"f.yaml:5:12: unknown key \"adress\" (\"when\" has: address, holds text, holds "
          "element)"}},
        {"flow: mine\nflow: again\ncounted: true\npages:\n  - page: a\n",
         {"f.yaml:2:1: the key \"flow\" is given twice"}},
        {"pages: []\n",
         {"f.yaml:1:8: \"pages\" is a list of pages, each starting \"- page: NAME\"",
          "f.yaml:1:1: the flow has no name: give it one with \"flow: NAME\""}},
        {"flow: [a, b\n", {"f.yaml:2:1: end of sequence flow not found"}},
        {"", {"f.yaml:1:1: a flow is a mapping with \"flow\", \"pages\" and the other keys"}},
        {"- just\n- a list\n",
         {"f.yaml:1:1: a flow is a mapping with \"flow\", \"pages\" and the other keys"}},
    };
    // The name given here is the "f.yaml" that starts each expected message. The YAML is printed
    // with a failure, as the rows have no names of their own.
    for (const auto& row : rows)
        EXPECT_EQ(errorsOf(parseFlow(row.yaml, "f.yaml")), row.errors) << row.yaml;
}

// Reads one flow with all three tasks beside its posting pages. The renew and delete tasks each
// mark a press as publishing, while the edit task marks none and must still load.
TEST(FlowFile, TasksKeepThePostingsAlive) {
    // In a raw string the line breaks and indentation reach the parser as they stand, so the YAML
    // has to start at the left margin, whatever the indentation of the code around it.
    const FlowLoad load = parseFlow(R"(flow: mine
manage page: "/manage/{Posting ID}"
renew after: 36 hours
pages:
  - page: form
    when: {address: "*?s=edit"}
    do:
      - press: publish
        publishes: true
  - page: thanks
    when: {holds text: thanks}
    outcome: published
renew:
  - page: renewed
    when: {holds text: has been renewed}
    outcome: renewed
  - page: manage
    when: {address: "*/manage/*"}
    do:
      - press: Renew this Posting
        publishes: true
edit:
  - page: manage
    when: {address: "*/manage/*"}
    do:
      - press: Edit this Posting
delete:
  - page: deleted
    when: {holds text: has been deleted}
    outcome: deleted
  - page: manage
    when: {address: "*/manage/*"}
    do:
      - press: Delete this Posting
        publishes: true
)",
                                    "f.yaml");
    // The message is built just when the check fails, and then load holds errors. That keeps
    // front() from being called on the empty list of a flow that loaded.
    ASSERT_TRUE(std::holds_alternative<Flow>(load)) << errorsOf(load).front();
    const Flow& flow = std::get<Flow>(load);
    EXPECT_EQ(flow.managePage, "/manage/{Posting ID}");
    // The text says 36 hours and the flow keeps minutes: 36 * 60 = 2160.
    EXPECT_EQ(flow.renewAfter, std::chrono::minutes(36 * 60));
    EXPECT_EQ(flow.tasked(FlowTask::Renew).size(), 2u);
    // Pages keep the order of the file: "renewed", with the outcome, stands before "manage", where
    // the press is.
    EXPECT_EQ(flow.tasked(FlowTask::Renew)[0].outcome, FlowOutcome::Renewed);
    EXPECT_EQ(flow.tasked(FlowTask::Edit).size(), 1u);
    EXPECT_EQ(flow.tasked(FlowTask::Delete)[0].outcome, FlowOutcome::Deleted);
    // Compares addresses, not contents: posting must give the flow's own list of pages and not a
    // copy.
    EXPECT_EQ(&flow.tasked(FlowTask::Post), &flow.pages);
}

// A list in place of a single text gives alternatives, tried in order. The last selector under
// "words" is quoted because its square brackets would otherwise be read as YAML's own list marks.
TEST(FlowFile, TargetsMayHaveAlternativesAndActionsConditions) {
    const FlowLoad load = parseFlow(R"(flow: mine
pages:
  - page: form
    when: {address: "*/edit"}
    do:
      - choose option: Furniture
        in: [kind, type]
      - press: [Continue, Next]
        publishes: true
      - tick: negotiable
        if: "{Negotiable}"
      - choose option: "{Delivery}"
        in: delivery
        unless: "{Pick Up}"
  - page: thanks
    when: {holds text: thanks}
    outcome: published
    words: [span.posting-address, "a[href*=/d/]"]
)",
                                    "f.yaml");
    ASSERT_TRUE(std::holds_alternative<Flow>(load)) << errorsOf(load).front();
    const FlowPage& form = std::get<Flow>(load).pages[0];
    // The first of [kind, type] goes into the plain field and the rest into otherGroups; targets
    // are split the same way below. Code that looks at the first field alone therefore misses the
    // alternatives.
    EXPECT_EQ(form.actions[0].in, "kind");
    EXPECT_EQ(form.actions[0].otherGroups, std::vector<std::string>{"type"});
    EXPECT_EQ(form.actions[1].target, "Continue");
    EXPECT_EQ(form.actions[1].otherTargets, std::vector<std::string>{"Next"});
    // The condition is optional, so its presence is asserted before the arrow is used on it.
    ASSERT_TRUE(form.actions[2].condition);
    EXPECT_EQ(form.actions[2].condition->value, "{Negotiable}");
    // "if" and "unless" fill the same condition and differ in this flag alone, which is why an
    // action cannot have both.
    EXPECT_FALSE(form.actions[2].condition->unless);
    ASSERT_TRUE(form.actions[3].condition);
    EXPECT_TRUE(form.actions[3].condition->unless);
    // An action without either key has no condition at all, rather than one with an empty value.
    EXPECT_FALSE(form.actions[1].condition);
    EXPECT_EQ(std::get<Flow>(load).pages[1].words,
              (std::vector<std::string>{"span.posting-address", "a[href*=/d/]"}));
}

// Aliases name one node many times over: the walk must stop, not explode.
TEST(FlowFile, AliasesCannotMakeASmallFileEndless) {
    // The anchor names a list of 501 actions, and each of the 500 pages below refers to it. Fewer
    // than 20,000 characters thus stand for 501 + 500 * 501 = 251,001 actions once the aliases are
    // followed.
    std::string yaml = "flow: x\ncounted: true\nstart: &many [";
    for (int action = 0; action < 500; ++action)
        yaml += "go home, ";
    yaml += "go home]\npages:\n";
    for (int page = 0; page < 500; ++page)
        yaml += "  - {page: p" + std::to_string(page) + ", do: *many}\n";
    // The pages above are named p0 to p499 because two pages of one name are an error of their
    // own, which would blur what is tested here.
    const std::vector<std::string> errors = errorsOf(parseFlow(yaml, "f.yaml"));
    ASSERT_FALSE(errors.empty());
    // Looks at the last error alone, so others may come before it.
    EXPECT_NE(errors.back().find("too large"), std::string::npos) << errors.back();
}

// The parser accepts "{Zip}", since it does not know the headings; the second check finds it. The
// other placeholders show what may be named: a value, whatever its case ("{region}"), a column's
// letters ("{AB}") and a heading ("{Postal Code}").
TEST(FlowFile, PlaceholdersNameValuesColumnsOrTheWorkbooksHeadings) {
    const FlowLoad load =
        parseFlow("flow: mine\ncounted: true\nstart:\n  - follow link: \"{region}\"\npages:\n"
                  "  - page: form\n    do:\n"
                  "      - set field: postal\n        to: \"{Postal Code} {AB}\"\n"
                  "      - set field: zip\n        to: \"{Zip}\"\n"
                  "      - choose option: \"{Condition}\"\n        in: \"{Sub Category}\"\n",
                  "f.yaml");
    ASSERT_TRUE(std::holds_alternative<Flow>(load)) << errorsOf(load).front();
    // Plays the workbook's headings row: it answers whether a heading of that name exists, and
    // knows two.
    const auto headings = [](std::string_view name) {
        return name == "Postal Code" || name == "Condition";
    };
    EXPECT_EQ(flowPlaceholderProblems(std::get<Flow>(load), headings),
              std::vector<std::string>{
                  "f.yaml:10:9: the placeholder \"{Zip}\" names nothing (use {Region}, {City}, "
                  "{E-mail}, {Title}, {Price}, {Text}, {Location}, {Category}, {Sub Category}, "
                  "{Picture Count}, {Reply Options}, a column's letters such as {C} or a "
                  "heading of the headings row)"});
    // Without headings "{Postal Code}" and "{Condition}" fail as well as "{Zip}", which makes
    // three. The region, the sub-category and the column letters need no headings.
    EXPECT_EQ(flowPlaceholderProblems(std::get<Flow>(load), [](std::string_view) { return false; })
                  .size(),
              3u);
}

} // namespace

namespace {

// A task's pages are filled from the row as a posting's are: checked alike.
TEST(FlowFile, ATasksPagesPlaceholdersAreCheckedToo) {
    // If the shipped text did not load, std::get would throw and so fail the test. The flow is a
    // copy that the test may change.
    Flow flow = std::get<Flow>(parseFlow(*builtinFlowText("today"), "today.yaml"));
    ASSERT_FALSE(flow.edit.empty());
    const auto noHeadings = [](std::string_view) { return false; };
    // With no headings the shipped flow may have problems of its own, so the test counts them
    // first and then expects one more, rather than exactly one.
    const std::vector<std::string> before = flowPlaceholderProblems(flow, noHeadings);
    // The place is made up and need not exist in the text: the check reports the place stored with
    // the action, which makes this one easy to recognise in the message.
    flow.edit.front().actions.push_back({.verb = FlowVerb::SetField,
                                         .target = "zip",
                                         .value = "{Zip}",
                                         .place = {"today.yaml", 180, 9}});
    const std::vector<std::string> after = flowPlaceholderProblems(flow, noHeadings);
    ASSERT_EQ(after.size(), before.size() + 1);
    // A search backwards from position 0 can match at the start alone, so this asks whether the
    // message begins with the text. The list of allowed names that follows is left out of the
    // comparison.
    EXPECT_EQ(after.back().rfind("today.yaml:180:9: the placeholder \"{Zip}\" names nothing", 0),
              0u)
        << after.back();
}

} // namespace
