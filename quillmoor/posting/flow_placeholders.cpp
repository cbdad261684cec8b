#include "flow_placeholders.h"

#include "ad_columns.h"
#include "page_text.h"
#include "placeholders.h"

#include <array>
#include <utility>

namespace quillmoor {
namespace {

constexpr std::array<std::pair<FlowValue, std::string_view>, 11> kValues{{
    {FlowValue::Region, "Region"},
    {FlowValue::City, "City"},
    {FlowValue::Email, "E-mail"},
    {FlowValue::Title, "Title"},
    {FlowValue::Price, "Price"},
    {FlowValue::Text, "Text"},
    {FlowValue::Location, "Location"},
    {FlowValue::Category, "Category"},
    {FlowValue::SubCategory, "Sub Category"},
    {FlowValue::PictureCount, "Picture Count"},
    {FlowValue::ReplyOptions, "Reply Options"},
}};

using IsHeading = std::function<bool(std::string_view)>;

void checkText(const std::string& text, const FlowPlace& place, const IsHeading& isHeading,
               std::vector<std::string>& into) {
    const auto placeholder = [&](std::string_view name) -> std::optional<PlaceholderError> {
        if (flowValueNamed(name) || columnFromLetters(name) || isHeading(name))
            return std::nullopt;
        std::string known;
        for (const auto& [value, knownName] : kValues)
            known += "{" + std::string(knownName) + "}, ";
        return PlaceholderError{"the placeholder " + inQuotes("{" + std::string(name) + "}") +
                                " names nothing (use " + known +
                                "a column's letters such as {C} or a heading of the headings "
                                "row)"};
    };
    if (auto error = splitPlaceholders(
            text, [](std::string_view) {}, placeholder))
        into.push_back(place.file + ":" + std::to_string(place.line) + ":" +
                       std::to_string(place.column) + ": " + error->reason);
}

} // namespace

std::vector<const std::string*> placeholderTexts(const FlowAction& action) {
    std::vector<const std::string*> texts{&action.target, &action.value, &action.in};
    for (const auto* others : {&action.otherTargets, &action.otherGroups})
        for (const std::string& other : *others)
            texts.push_back(&other);
    if (action.condition)
        texts.push_back(&action.condition->value);
    return texts;
}

void forEachAction(const Flow& flow, const std::function<void(const FlowAction&)>& visit) {
    const auto each = [&visit](const std::vector<FlowAction>& actions) {
        for (const FlowAction& action : actions)
            visit(action);
    };
    each(flow.start);
    for (const FlowPage& page : flow.pages)
        each(page.actions);
    for (const FlowTask task : {FlowTask::Renew, FlowTask::Edit, FlowTask::Delete})
        for (const FlowPage& page : flow.tasked(task))
            each(page.actions);
}

std::optional<FlowValue> flowValueNamed(std::string_view name) {
    for (const auto& [value, known] : kValues)
        if (equalIgnoringAsciiCase(name, known))
            return value;
    return std::nullopt;
}

std::vector<std::string> flowPlaceholderProblems(const Flow& flow, const IsHeading& isHeading) {
    std::vector<std::string> problems;
    forEachAction(flow, [&](const FlowAction& action) {
        for (const std::string* text : placeholderTexts(action))
            checkText(*text, action.place, isHeading, problems);
    });
    return problems;
}

} // namespace quillmoor
