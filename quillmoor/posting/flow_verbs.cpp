#include "flow_verbs.h"

#include "element_selector.h"
#include "page_text.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace quillmoor {
namespace {

using Target = FlowVerbForm::Target;

constexpr std::array<FlowMatch, 1> kByValue{FlowMatch::Value};
constexpr std::array<FlowMatch, 2> kButtonWays{FlowMatch::Name, FlowMatch::Value};
constexpr std::array<FlowMatch, 1> kByElement{FlowMatch::Element};

// Each verb's page operation, for one way to find its target.

ActionResult followLink(ActionContext& context, const FlowAction& action) {
    FilledText text = context.fill(action.target);
    if (text.missing)
        return {.missing = text.missing, .stop = true};
    if (!context.page().FollowLink(text.text))
        return {.missing = "no http(s) link with the text " + inQuotes(text.text), .absent = true};
    context.sent("following " + inQuotes(text.text));
    return {.done = "followed " + inQuotes(text.text)};
}

ActionResult setField(ActionContext& context, const FlowAction& action) {
    FilledText value = context.fill(action.value);
    if (value.missing)
        return {.missing = value.missing};
    if (!context.page().SetFieldValue(action.target, value.text))
        return {.missing = "no field named " + inQuotes(action.target), .absent = true};
    return {.done = "filled " + action.target + " with " + inQuotes(reportedValue(value.text))};
}

// A list's option or a radio group's button, by the page operation given.
using Choose = std::optional<std::string> (PageOperations::*)(std::string_view, std::string_view,
                                                              ChoiceLookup, std::string&);

ActionResult choose(ActionContext& context, const FlowAction& action, Choose operation) {
    FilledText wanted = context.fill(action.target);
    if (wanted.missing)
        return {.missing = wanted.missing};
    std::string lacked;
    const auto chosen = (context.page().*operation)(
        action.in, wanted.text,
        action.by == FlowMatch::Value ? ChoiceLookup::ByValue : ChoiceLookup::ByText, lacked);
    if (!chosen)
        return {.missing = lacked, .absent = true};
    return {.done = "chose " + inQuotes(*chosen)};
}

ActionResult chooseOption(ActionContext& context, const FlowAction& action) {
    return choose(context, action, &PageOperations::ChooseOption);
}

ActionResult chooseRadio(ActionContext& context, const FlowAction& action) {
    return choose(context, action, &PageOperations::ChooseRadio);
}

ActionResult check(ActionContext& context, const FlowAction& action, bool ticked) {
    if (!context.page().SetChecked(action.target, ticked))
        return {.missing = "no checkbox named " + inQuotes(action.target), .absent = true};
    return {.done = (ticked ? "ticked " : "cleared ") + action.target};
}

ActionResult tick(ActionContext& context, const FlowAction& action) {
    return check(context, action, true);
}

ActionResult clear(ActionContext& context, const FlowAction& action) {
    return check(context, action, false);
}

ActionResult press(ActionContext& context, const FlowAction& action) {
    static constexpr struct {
        FlowMatch by;
        ButtonLookup lookup;
        const char* lacking;
    } kWays[] = {{FlowMatch::Name, ButtonLookup::ByName, "no button named "},
                 {FlowMatch::Value, ButtonLookup::ByValue, "no button of the value "},
                 {FlowMatch::Caption, ButtonLookup::ByCaption, "no button captioned "}};
    const auto& way = *std::find_if(std::begin(kWays), std::end(kWays) - 1,
                                    [&](const auto& entry) { return entry.by == action.by; });
    const ActionResult lacking{.missing = way.lacking + inQuotes(action.target), .absent = true};
    if (action.publishes) {
        // Neither a rehearsal's end nor the record's note before a press that is not there.
        if (!context.page().HoldsButton(action.target, way.lookup))
            return lacking;
        // A rehearsal ends here, with the ad unpublished.
        if (context.rehearsing()) {
            context.endRehearsalBefore(action.target);
            return {.stop = true};
        }
        // A sudden end between this press and the confirmation leaves the ad on record.
        if (!context.notePublishing())
            return {.missing =
                        "the run record could not say the row is being published, so it was not",
                    .stop = true};
    }
    if (!context.page().PressButton(action.target, way.lookup))
        return lacking;
    context.sent("pressing " + inQuotes(action.target));
    return {.done = "pressed " + inQuotes(action.target)};
}

ActionResult wait(ActionContext& context, const FlowAction& action, bool untilGone) {
    FilledText target = context.fill(action.target);
    if (target.missing)
        return {.missing = target.missing};
    bool shows = false;
    if (action.by == FlowMatch::Element) {
        const auto selector = parseElementSelector(target.text);
        if (!selector)
            return {.missing = inQuotes(target.text) + " names no element"};
        shows = context.page().ShowsElement(*selector);
    } else {
        shows = context.page().Shows(target.text);
    }
    if (shows != untilGone)
        return {};
    // Within the page's deadline: the page is read again until it does.
    return {.missing = "the page did not " + std::string(untilGone ? "lose " : "show ") +
                       inQuotes(target.text),
            .absent = true};
}

ActionResult waitFor(ActionContext& context, const FlowAction& action) {
    return wait(context, action, false);
}

ActionResult waitGone(ActionContext& context, const FlowAction& action) {
    return wait(context, action, true);
}

ActionResult uploadPictures(ActionContext& context, const FlowAction& action) {
    const std::vector<std::string> pictures = context.picturesToSend();
    if (pictures.empty())
        return {};
    Element* input = context.page().FileInput(action.target);
    if (input == nullptr)
        return {.missing = "no file input for the picture " + inQuotes(pictures.front()),
                .absent = true,
                .stop = true};
    // An input that takes several gets them all at once, and the page sends
    // them by itself: the page is read again before it goes on.
    if (input->multiple()) {
        input->chooseFiles(pictures);
        context.picturesSent(pictures.size());
        return {.lookBeforeNext = true,
                .done = "chose " + std::to_string(pictures.size()) + " picture(s)"};
    }
    input->chooseFile(pictures.front());
    context.picturesSent(1);
    // The page comes back with the picture: the same step then sends the next.
    context.holdStep();
    return {.stop = true, .done = "chose " + inQuotes(pictures.front())};
}

ActionResult leaveToUserWhen(ActionContext& context, const FlowAction& action) {
    // Where the site asks for its verification word, the user types it and submits.
    bool holds = false;
    if (action.by == FlowMatch::Element) {
        const auto selector = parseElementSelector(action.target);
        holds = selector && context.page().HoldsElement(*selector);
    } else {
        holds = context.page().HoldsInputNamed(action.target);
    }
    // Not a failure: the page has nothing for the user (another way may find it).
    if (!holds)
        return {.absent = true};
    context.leaveToUser();
    return {.stop = true, .done = "left to the user"};
}

ActionResult goHome(ActionContext& context, const FlowAction&) {
    context.goHome();
    return {};
}

ActionResult nextRow(ActionContext& context, const FlowAction&) {
    context.moveRowOn();
    return {};
}

ActionResult readCity(ActionContext& context, const FlowAction&) {
    if (Missing missing = context.readCity())
        return {.missing = std::move(missing), .stop = true};
    return {};
}

ActionResult readEmail(ActionContext& context, const FlowAction&) {
    context.readEmail();
    return {};
}

// A new verb is one row here and its function above.
constexpr std::array kVerbs{
    FlowVerbForm{FlowVerb::FollowLink,
                 "follow link",
                 Target::Required,
                 false,
                 false,
                 FlowMatch::Text,
                 {},
                 followLink},
    FlowVerbForm{FlowVerb::SetField,
                 "set field",
                 Target::Required,
                 true,
                 false,
                 FlowMatch::Name,
                 {},
                 setField},
    FlowVerbForm{FlowVerb::ChooseOption, "choose option", Target::Required, false, true,
                 FlowMatch::Text, kByValue, chooseOption},
    FlowVerbForm{FlowVerb::ChooseRadio, "choose radio", Target::Required, false, true,
                 FlowMatch::Text, kByValue, chooseRadio},
    FlowVerbForm{FlowVerb::Tick, "tick", Target::Required, false, false, FlowMatch::Name, {}, tick},
    FlowVerbForm{
        FlowVerb::Clear, "clear", Target::Required, false, false, FlowMatch::Name, {}, clear},
    FlowVerbForm{FlowVerb::Press, "press", Target::Required, false, false, FlowMatch::Caption,
                 kButtonWays, press},
    FlowVerbForm{FlowVerb::UploadPictures,
                 "upload pictures",
                 Target::Optional,
                 false,
                 false,
                 FlowMatch::Name,
                 {},
                 uploadPictures},
    FlowVerbForm{FlowVerb::WaitFor, "wait for", Target::Required, false, false, FlowMatch::Text,
                 kByElement, waitFor},
    FlowVerbForm{FlowVerb::WaitGone, "wait until gone", Target::Required, false, false,
                 FlowMatch::Text, kByElement, waitGone},
    FlowVerbForm{FlowVerb::LeaveToUser, "leave to user when", Target::Required, false, false,
                 FlowMatch::Name, kByElement, leaveToUserWhen},
    FlowVerbForm{
        FlowVerb::GoHome, "go home", Target::None, false, false, FlowMatch::Text, {}, goHome},
    FlowVerbForm{
        FlowVerb::NextRow, "next row", Target::None, false, false, FlowMatch::Text, {}, nextRow},
    FlowVerbForm{
        FlowVerb::ReadCity, "read city", Target::None, false, false, FlowMatch::Text, {}, readCity},
    FlowVerbForm{FlowVerb::ReadEmail,
                 "read e-mail",
                 Target::None,
                 false,
                 false,
                 FlowMatch::Text,
                 {},
                 readEmail},
};

constexpr std::array<std::pair<FlowMatch, std::string_view>, 5> kMatches{{
    {FlowMatch::Text, "text"},
    {FlowMatch::Name, "name"},
    {FlowMatch::Caption, "caption"},
    {FlowMatch::Value, "value"},
    {FlowMatch::Element, "element"},
}};

constexpr std::array<std::pair<FlowOutcome, std::string_view>, 6> kOutcomes{{
    {FlowOutcome::Published, "published"},
    {FlowOutcome::Awaiting, "awaiting"},
    {FlowOutcome::Refused, "refused"},
    {FlowOutcome::Limited, "limited"},
    {FlowOutcome::Renewed, "renewed"},
    {FlowOutcome::Deleted, "deleted"},
}};

constexpr std::array<std::pair<FlowTask, std::string_view>, 4> kTasks{{
    {FlowTask::Post, "post"},
    {FlowTask::Renew, "renew"},
    {FlowTask::Edit, "edit"},
    {FlowTask::Delete, "delete"},
}};

template <typename Table, typename Key>
std::optional<typename Table::value_type::first_type> findFirst(const Table& table, Key key) {
    for (const auto& [first, second] : table)
        if (second == key)
            return first;
    return std::nullopt;
}

template <typename Table, typename Key> auto findSecond(const Table& table, Key key) {
    for (const auto& [first, second] : table)
        if (first == key)
            return second;
    return table.front().second;
}

} // namespace

std::span<const FlowVerbForm> flowVerbForms() {
    return kVerbs;
}

const FlowVerbForm* flowVerbNamed(std::string_view key) {
    const auto found = std::find_if(kVerbs.begin(), kVerbs.end(),
                                    [key](const FlowVerbForm& form) { return form.key == key; });
    return found == kVerbs.end() ? nullptr : &*found;
}

const FlowVerbForm& flowVerbForm(FlowVerb verb) {
    const auto found = std::find_if(kVerbs.begin(), kVerbs.end(),
                                    [verb](const FlowVerbForm& form) { return form.verb == verb; });
    return found == kVerbs.end() ? kVerbs.front() : *found;
}

std::string_view flowMatchName(FlowMatch match) {
    return findSecond(kMatches, match);
}

std::optional<FlowMatch> flowMatchNamed(std::string_view name) {
    return findFirst(kMatches, name);
}

std::string_view flowOutcomeName(FlowOutcome outcome) {
    return findSecond(kOutcomes, outcome);
}

std::optional<FlowOutcome> flowOutcomeNamed(std::string_view name) {
    return findFirst(kOutcomes, name);
}

std::string_view flowTaskName(FlowTask task) {
    return findSecond(kTasks, task);
}

std::optional<FlowTask> flowTaskNamed(std::string_view name) {
    return findFirst(kTasks, name);
}

} // namespace quillmoor
