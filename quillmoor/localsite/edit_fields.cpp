#include "edit_fields.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {

constexpr std::array<EditField, 8> kEditFields = {{
    {kTitleField, "posting title", EditControl::Text, 60, FieldCheck::Filled},
    {"price", "price", EditControl::Text, 8, FieldCheck::None},
    {"geographic_area", "city or neighborhood", EditControl::Text, 30, FieldCheck::None},
    {"postal", "postal code", EditControl::Text, 10, FieldCheck::Filled},
    {"PostingBody", "description", EditControl::Textarea, 80, FieldCheck::Filled},
    {kEmailField, "email", EditControl::Text, 40, FieldCheck::EmailAddress},
    {"condition", "condition", EditControl::ConditionSelect, 0, FieldCheck::None},
    {"show_phone_ok", "show my phone number", EditControl::Checkbox, 0, FieldCheck::None},
}};

std::string supplyAValue(const EditField& field) {
    return "Please supply a value for the '" + std::string(field.label) + "' field";
}

} // namespace

std::span<const EditField> editFieldTable() {
    return kEditFields;
}

const EditField* editFieldNamed(std::string_view name) {
    const auto found = std::find_if(kEditFields.begin(), kEditFields.end(),
                                    [&](const EditField& f) { return f.name == name; });
    return found == kEditFields.end() ? nullptr : &*found;
}

FormFields editOf(const FormFields& form) {
    FormFields edit;
    for (const auto& field : form)
        if (field.name != kGoButton)
            edit.push_back(field);
    return edit;
}

std::vector<std::string> editProblems(const FormFields& edit,
                                      const std::vector<std::string>& refused) {
    std::vector<std::string> problems;
    for (const auto& field : kEditFields) {
        const std::string value = trim(valueOrBlank(edit, field.name));
        const bool refusedHere =
            std::find(refused.begin(), refused.end(), field.name) != refused.end();
        if (refusedHere || (field.check != FieldCheck::None && value.empty()))
            problems.push_back(supplyAValue(field));
        else if (field.check == FieldCheck::EmailAddress && !looksLikeEmail(value))
            problems.emplace_back("Please enter a valid email address for the 'email' field");
    }
    return problems;
}

} // namespace quillmoor::localsite
