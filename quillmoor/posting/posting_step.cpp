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

std::string stepLabel(PostingStep step) {
    const auto value = static_cast<std::int16_t>(step);
    std::string label = std::to_string(value);
    const int index = value - static_cast<int>(PostingStep::HomePage);
    if (index >= 0 && index < static_cast<int>(kStepNames.size()))
        label += " " + std::string(kStepNames[static_cast<std::size_t>(index)]);
    return label;
}

} // namespace quillmoor
