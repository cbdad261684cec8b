/*
 * Gives steps their names and numbered labels from a table laid out in the enumerators' order, so
 * a step added or moved in the enum needs the same change there.
 */
#include "posting_step.h"

#include <array>
#include <string>

namespace quillmoor {
namespace {

constexpr std::array<std::string_view, 13> kStepNames = {
    "home page",          "region page",  "city page",    "category page",
    "sub-category page",  "posting form", "preview page", "images page",
    "confirmation page",  "help page",    "resend page",  "resend confirmation",
    "home after posting",
};

} // namespace

std::string_view stepName(PostingStep step) {
    // PostingForm is 6 and gives index 5; 0 gives -1 and 14 gives 13, both outside the table.
    const int index = static_cast<int>(step) - static_cast<int>(PostingStep::HomePage);
    if (index < 0 || index >= static_cast<int>(kStepNames.size()))
        return {};
    return kStepNames[static_cast<std::size_t>(index)];
}

std::string stepLabel(PostingStep step) {
    std::string label = std::to_string(static_cast<int>(step));
    if (const auto name = stepName(step); !name.empty())
        label += " " + std::string(name);
    return label;
}

} // namespace quillmoor
