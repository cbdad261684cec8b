#include "detail_fields.h"

#include <array>

namespace quillmoor::localsite {
namespace {

constexpr std::array<DetailField, 6> kDetailFields = {{
    {"headline", "headline", DetailControl::Text, 50, FieldCheck::Filled,
     "Please give a headline."},
    {"amount", "price", DetailControl::Text, 8, FieldCheck::None, {}},
    {"zip", "zip code", DetailControl::Text, 10, FieldCheck::Filled, "Please give a zip code."},
    {"reply_to", "replies to", DetailControl::Text, 40, FieldCheck::EmailAddress,
     "Please give an email address for replies."},
    {"description", "description", DetailControl::Textarea, 60, FieldCheck::Filled,
     "Please describe the item."},
    {"negotiable", "price is negotiable", DetailControl::Checkbox, 0, FieldCheck::None, {}},
}};

} // namespace

std::span<const DetailField> detailFieldTable() {
    return kDetailFields;
}

std::vector<std::string> detailProblems(const FormFields& details) {
    std::vector<std::string> problems;
    for (const auto& field : kDetailFields) {
        const std::string value = trim(valueOrBlank(details, field.name));
        if (field.check != FieldCheck::None && value.empty())
            problems.emplace_back(field.missing);
        else if (field.check == FieldCheck::EmailAddress && !looksLikeEmail(value))
            problems.emplace_back("The reply address should look like name@example.com.");
    }
    return problems;
}

} // namespace quillmoor::localsite
