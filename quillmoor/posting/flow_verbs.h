#pragma once

#include "action_context.h"
#include "flow.h"

#include <optional>
#include <span>
#include <string_view>

namespace quillmoor {

// One verb of a flow file: how it is written and what it takes.
struct FlowVerbForm {
    FlowVerb verb;
    std::string_view key; // "follow link", "choose option", ...
    // What the key's own value is: a target to look for, or nothing at all.
    enum class Target { Required, Optional, None } target;
    bool takesValue; // "to:"
    bool takesGroup; // "in:", the <select> or radio group by name
    FlowMatch match; // how the target is looked for unless "by:" says otherwise
    // The other ways "by:" may name; none when only `match` makes sense.
    std::span<const FlowMatch> alternatives;
    // What it does on the page, for one way to find its target.
    ActionResult (*run)(ActionContext& context, const FlowAction& action);
};

// Every verb, in the order the documentation lists them.
std::span<const FlowVerbForm> flowVerbForms();
const FlowVerbForm* flowVerbNamed(std::string_view key);
const FlowVerbForm& flowVerbForm(FlowVerb verb);

// "text", "name", "caption", "value", "element".
std::string_view flowMatchName(FlowMatch match);
std::optional<FlowMatch> flowMatchNamed(std::string_view name);

// "published", "awaiting", "refused", "limited".
std::string_view flowOutcomeName(FlowOutcome outcome);
std::optional<FlowOutcome> flowOutcomeNamed(std::string_view name);

} // namespace quillmoor
