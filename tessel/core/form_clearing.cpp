#include "form_clearing.h"

#include "automation/automation_error.h"

#include <optional>

namespace tessel {
namespace {

struct PropertyWrite {
    std::u16string_view property;
    PropertyValue value;
};

struct ClearingRule {
    ControlKind kind;
    // A control whose `Style` holds this value is left alone.
    std::optional<std::int32_t> skipStyle;
    std::vector<PropertyWrite> writes;
};

// Style 2 is the host combo box's drop-down list, whose text cannot be edited.
constexpr std::int32_t kDropDownListStyle = 2;

const ClearingRule kTextBoxRule{ControlKind::TextBox, std::nullopt, {{u"Text", u""}}};
const ClearingRule kComboBoxRule{ControlKind::ComboBox, kDropDownListStyle, {{u"Text", u""}}};
const ClearingRule kCheckBoxRule{
    ControlKind::CheckBox, std::nullopt, {{u"Value", std::int16_t{0}}}};
// The mask goes first so the empty text is accepted, and always ends as a date mask.
const ClearingRule kMaskedEditRule{ControlKind::MaskedEditBox,
                                   std::nullopt,
                                   {{u"Mask", u""}, {u"Text", u""}, {u"Mask", u"##-##-####"}}};

void clearControls(Form* frm, const ClearingRule& rule) {
    if (frm == nullptr)
        throw automation::AutomationError(automation::HostError::ObjectNotSet);
    for (const auto& control : frm->controls()) {
        if (!control->isKind(rule.kind))
            continue;
        if (rule.skipStyle && control->readInteger(u"Style") == *rule.skipStyle)
            continue;
        for (const auto& write : rule.writes)
            control->write(write.property, write.value);
    }
}

} // namespace

void ClearTextBoxes(Form* frm) {
    clearControls(frm, kTextBoxRule);
}
void ClearComboBoxes(Form* frm) {
    clearControls(frm, kComboBoxRule);
}
void ClearCheckBoxes(Form* frm) {
    clearControls(frm, kCheckBoxRule);
}
void ClearMaskedEditBoxes(Form* frm) {
    clearControls(frm, kMaskedEditRule);
}

} // namespace tessel
