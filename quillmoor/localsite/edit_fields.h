#pragma once

#include "ad_fields.h"
#include "text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// How today's edit form shows a field.
enum class EditControl {
    Text,
    Textarea,
    ConditionSelect, // the options of conditions()
    Checkbox,
};

// One field of today's edit form. The table of them, in form order, is what
// the form offers and what the site checks when it is sent.
struct EditField {
    std::string_view name; // the control's name, and the journal's key for it
    std::string_view label;
    EditControl control;
    int size; // width in characters; a textarea's columns
    FieldCheck check;
};

std::span<const EditField> editFieldTable();
const EditField* editFieldNamed(std::string_view name);

// The button every page of today's sends, with the value saying which was pressed.
inline constexpr std::string_view kGoButton = "go";

// The edit form as sent, in the order received, without the button.
FormFields editOf(const FormFields& form);

// The site's words for what the edit form lacks, in form order; each field
// of `refused` is listed as if blank whatever it holds.
std::vector<std::string> editProblems(const FormFields& edit,
                                      const std::vector<std::string>& refused);

} // namespace quillmoor::localsite
