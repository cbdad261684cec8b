/*
 * Checks the four form-clearing functions against fake controls: which kinds each one writes to,
 * what it writes and in what order, and what remains after a failure. The tests call a function on
 * a FakeForm, then read the controls' stored properties or their write logs. Failures come from a
 * null form or from failOn set on one control.
 */
#include "fake_form.h"
#include "form_clearing.h"

#include <gtest/gtest.h>

namespace {

using automation::AutomationError;
using tessel::ControlKind;
using tessel::PropertyValue;
using tessel::testing::FakeControl;
using tessel::testing::FakeForm;

// One control of each kind, each holding something to clear.
struct MixedForm {
    // Must stay the first member: the initialisers below call form.add, and members are
    // initialised in declaration order.
    FakeForm form;
    std::shared_ptr<FakeControl> text = form.add(ControlKind::TextBox, {{u"Text", u"name"}});
    std::shared_ptr<FakeControl> combo =
        form.add(ControlKind::ComboBox, {{u"Text", u"city"}, {u"Style", std::int16_t{0}}});
    std::shared_ptr<FakeControl> check =
        form.add(ControlKind::CheckBox, {{u"Value", std::int16_t{1}}});
    std::shared_ptr<FakeControl> masked =
        form.add(ControlKind::MaskedEditBox, {{u"Text", u"12/05/99"}, {u"Mask", u"##/##/##"}});
};

using Clearing = void (*)(tessel::Form*);

struct KindCase {
    const char* name;
    Clearing clear;
    // A pointer to member, because the table is built before any MixedForm exists; it is applied
    // to a new one in each pass.
    std::shared_ptr<FakeControl> MixedForm::*touched;
};

TEST(FormClearing, EachOperationTouchesOnlyItsOwnKind) {
    const KindCase cases[] = {
        {"text", tessel::ClearTextBoxes, &MixedForm::text},
        {"combo", tessel::ClearComboBoxes, &MixedForm::combo},
        {"check", tessel::ClearCheckBoxes, &MixedForm::check},
        {"masked", tessel::ClearMaskedEditBoxes, &MixedForm::masked},
    };
    for (const auto& c : cases) {
        // A new form for each case, so the write logs start empty and enumerations starts at zero.
        MixedForm mixed;
        c.clear(&mixed.form);
        for (auto member :
             {&MixedForm::text, &MixedForm::combo, &MixedForm::check, &MixedForm::masked}) {
            const bool expectTouched = member == c.touched;
            EXPECT_EQ(!(mixed.*member)->writes.empty(), expectTouched) << c.name;
        }
        EXPECT_EQ(mixed.form.enumerations, 1) << c.name;
    }
}

TEST(FormClearing, ResultsPerKind) {
    MixedForm mixed;
    tessel::ClearTextBoxes(&mixed.form);
    tessel::ClearComboBoxes(&mixed.form);
    tessel::ClearCheckBoxes(&mixed.form);
    EXPECT_EQ(mixed.text->text(u"Text"), u"");
    EXPECT_EQ(mixed.combo->text(u"Text"), u"");
    // The explicit int16_t makes the expected variant hold the same type as the stored value; a
    // plain 0 would be an int.
    EXPECT_EQ(mixed.check->properties.at(u"Value"), PropertyValue(std::int16_t{0}));
}

// Style decides whether a combo box is cleared: the one with Style 2 gets no write at all, while
// the one with Style 0 is emptied in the same walk.
TEST(FormClearing, DropDownListComboBoxIsLeftAlone) {
    FakeForm form;
    auto list = form.add(ControlKind::ComboBox, {{u"Text", u"Pune"}, {u"Style", std::int16_t{2}}});
    auto editable =
        form.add(ControlKind::ComboBox, {{u"Text", u"Agra"}, {u"Style", std::int16_t{0}}});
    tessel::ClearComboBoxes(&form);
    EXPECT_EQ(list->text(u"Text"), u"Pune");
    EXPECT_TRUE(list->writes.empty());
    EXPECT_EQ(editable->text(u"Text"), u"");
}

TEST(FormClearing, MaskedEditDropsMaskThenTextThenSetsDateMask) {
    FakeForm form;
    auto masked =
        form.add(ControlKind::MaskedEditBox, {{u"Text", u"ABC-123"}, {u"Mask", u"AAA-###"}});
    tessel::ClearMaskedEditBoxes(&form);
    const std::vector<std::pair<std::u16string, PropertyValue>> expected = {
        {u"Mask", u""}, {u"Text", u""}, {u"Mask", u"##-##-####"}};
    // Compares the whole log, so an extra, missing or reordered write fails. The final properties
    // alone would not show that the mask was emptied before the text.
    EXPECT_EQ(masked->writes, expected);
}

TEST(FormClearing, EmptyFormChangesNothing) {
    FakeForm form;
    for (Clearing clear : {tessel::ClearTextBoxes, tessel::ClearComboBoxes, tessel::ClearCheckBoxes,
                           tessel::ClearMaskedEditBoxes})
        EXPECT_NO_THROW(clear(&form));
}

TEST(FormClearing, UnsetFormIsError91) {
    for (Clearing clear : {tessel::ClearTextBoxes, tessel::ClearComboBoxes, tessel::ClearCheckBoxes,
                           tessel::ClearMaskedEditBoxes}) {
        try {
            clear(nullptr);
            // FAIL returns from the test body, so the remaining functions are not tried once one
            // accepts a null form.
            FAIL() << "no error";
        } catch (const AutomationError& error) {
            EXPECT_EQ(error.number(), 91);
            EXPECT_EQ(error.description(), "Object variable or With block variable not set");
        }
    }
}

// Controls are visited in the order they were added. The first is already cleared when the second
// throws, and the third is never reached, so a failed call leaves the form partly cleared.
TEST(FormClearing, FailingControlStopsTheWalkThere) {
    FakeForm form;
    auto first = form.add(ControlKind::TextBox, {{u"Text", u"one"}});
    auto failing = form.add(ControlKind::TextBox, {{u"Text", u"two"}});
    auto last = form.add(ControlKind::TextBox, {{u"Text", u"three"}});
    failing->failOn = u"Text";
    EXPECT_THROW(tessel::ClearTextBoxes(&form), AutomationError);
    EXPECT_EQ(first->text(u"Text"), u"");
    EXPECT_EQ(failing->text(u"Text"), u"two");
    EXPECT_EQ(last->text(u"Text"), u"three");
}

TEST(FormClearing, FailingStyleReadStopsComboWalk) {
    FakeForm form;
    auto failing = form.add(ControlKind::ComboBox, {{u"Text", u"x"}, {u"Style", std::int16_t{0}}});
    auto later = form.add(ControlKind::ComboBox, {{u"Text", u"y"}, {u"Style", std::int16_t{0}}});
    // Only reading Style fails here, so the error comes from the check made before clearing, not
    // from a write to Text.
    failing->failOn = u"Style";
    EXPECT_THROW(tessel::ClearComboBoxes(&form), AutomationError);
    EXPECT_EQ(later->text(u"Text"), u"y");
}

// The first write empties the mask, the second throws on Text, and the third, which would set the
// date mask, never happens.
TEST(FormClearing, MaskedEditFailingOnTextKeepsTheEmptiedMask) {
    FakeForm form;
    auto masked = form.add(ControlKind::MaskedEditBox, {{u"Text", u"12"}, {u"Mask", u"##"}});
    masked->failOn = u"Text";
    EXPECT_THROW(tessel::ClearMaskedEditBoxes(&form), AutomationError);
    EXPECT_EQ(masked->text(u"Mask"), u""); // nothing is rolled back
    EXPECT_EQ(masked->text(u"Text"), u"12");
}

} // namespace
