#include "flow_verbs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillmoor {
namespace {

using Target = FlowVerbForm::Target;

constexpr std::array<FlowMatch, 1> kByValue{FlowMatch::Value};
constexpr std::array<FlowMatch, 2> kButtonWays{FlowMatch::Name, FlowMatch::Value};
constexpr std::array<FlowMatch, 1> kByElement{FlowMatch::Element};

// A new verb is one row here, with its page operation in the engine.
constexpr std::array kVerbs{
    FlowVerbForm{
        FlowVerb::FollowLink, "follow link", Target::Required, false, false, FlowMatch::Text, {}},
    FlowVerbForm{
        FlowVerb::SetField, "set field", Target::Required, true, false, FlowMatch::Name, {}},
    FlowVerbForm{FlowVerb::ChooseOption, "choose option", Target::Required, false, true,
                 FlowMatch::Text, kByValue},
    FlowVerbForm{FlowVerb::ChooseRadio, "choose radio", Target::Required, false, true,
                 FlowMatch::Text, kByValue},
    FlowVerbForm{FlowVerb::Tick, "tick", Target::Required, false, false, FlowMatch::Name, {}},
    FlowVerbForm{FlowVerb::Clear, "clear", Target::Required, false, false, FlowMatch::Name, {}},
    FlowVerbForm{FlowVerb::Press, "press", Target::Required, false, false, FlowMatch::Caption,
                 kButtonWays},
    FlowVerbForm{FlowVerb::UploadPictures,
                 "upload pictures",
                 Target::Optional,
                 false,
                 false,
                 FlowMatch::Name,
                 {}},
    FlowVerbForm{FlowVerb::WaitFor, "wait for", Target::Required, false, false, FlowMatch::Text,
                 kByElement},
    FlowVerbForm{FlowVerb::WaitGone, "wait until gone", Target::Required, false, false,
                 FlowMatch::Text, kByElement},
    FlowVerbForm{FlowVerb::LeaveToUser, "leave to user when", Target::Required, false, false,
                 FlowMatch::Name, kByElement},
    FlowVerbForm{FlowVerb::GoHome, "go home", Target::None, false, false, FlowMatch::Text, {}},
    FlowVerbForm{FlowVerb::NextRow, "next row", Target::None, false, false, FlowMatch::Text, {}},
    FlowVerbForm{FlowVerb::ReadCity, "read city", Target::None, false, false, FlowMatch::Text, {}},
    FlowVerbForm{
        FlowVerb::ReadEmail, "read e-mail", Target::None, false, false, FlowMatch::Text, {}},
};

constexpr std::array<std::pair<FlowMatch, std::string_view>, 5> kMatches{{
    {FlowMatch::Text, "text"},
    {FlowMatch::Name, "name"},
    {FlowMatch::Caption, "caption"},
    {FlowMatch::Value, "value"},
    {FlowMatch::Element, "element"},
}};

constexpr std::array<std::pair<FlowOutcome, std::string_view>, 4> kOutcomes{{
    {FlowOutcome::Published, "published"},
    {FlowOutcome::Awaiting, "awaiting"},
    {FlowOutcome::Refused, "refused"},
    {FlowOutcome::Limited, "limited"},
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

} // namespace quillmoor
