#pragma once

#include "ad_fields.h"
#include "text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// How the other site's details form shows a field.
enum class DetailControl {
    Text,
    Textarea,
    Checkbox, // sends kCheckedValue when ticked, nothing when clear
};

inline constexpr std::string_view kCheckedValue = "yes";

// One field of the other site's details form. The table of them, in form
// order, is what the form offers and what the site checks when it is sent.
struct DetailField {
    std::string_view name; // the control's name and id, and the journal's key for it
    std::string_view label;
    DetailControl control;
    int size; // width in characters; a textarea's columns
    FieldCheck check;
    std::string_view missing; // what the page says when a checked field is blank
};

std::span<const DetailField> detailFieldTable();

// What the details form lacks, in form order, one sentence each.
std::vector<std::string> detailProblems(const FormFields& details);

} // namespace quillmoor::localsite
