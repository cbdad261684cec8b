#pragma once

#include "flow.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// What a flow's placeholders stand for, beside a column's letters ({F}).
enum class FlowValue {
    Region,
    City,
    Email,
    Title,
    Price,
    Text,
    Location,
    Category,
    SubCategory,
    PictureCount,
    ReplyOptions, // the data tab's box: how replies reach the poster
};

// The value a placeholder's name ("Sub Category", any case) stands for.
std::optional<FlowValue> flowValueNamed(std::string_view name);

// The texts of `action` that may hold placeholders: its targets, its value,
// its groups, its condition's value.
std::vector<const std::string*> placeholderTexts(const FlowAction& action);

// Each action of `flow`: the start's, its pages', its tasks' pages'.
void forEachAction(const Flow& flow, const std::function<void(const FlowAction&)>& visit);

// "FILE:LINE:COLUMN: ..." for every placeholder of `flow` that names nothing
// (neither a value above, nor a column's letters, nor a heading for which
// `isHeading` holds) and every text whose braces do not pair up.
std::vector<std::string>
flowPlaceholderProblems(const Flow& flow, const std::function<bool(std::string_view)>& isHeading);

} // namespace quillmoor
