/*
 * In-memory doubles for a form and its controls, so that code working through the Form and Control
 * interfaces can be tested. FakeForm keeps the same shared pointer that add returns, so a test
 * sees the changes made through the interface.
 */
#pragma once

#include "automation/automation_error.h"
#include "form.h"

#include <map>
#include <optional>

namespace tessel::testing {

// A control that remembers its properties and every write, and can be told to
// fail the next access to one property.
class FakeControl final : public Control {
public:
    FakeControl(ControlKind kind, std::map<std::u16string, PropertyValue> initial)
        : properties(std::move(initial)), kind_(kind) {}

    bool isKind(ControlKind kind) const override { return kind == kind_; }

    std::int32_t readInteger(std::u16string_view property) override {
        failIfAsked(property);
        return std::get<std::int16_t>(properties.at(std::u16string(property)));
    }

    // The failure check comes first, so a refused write is neither logged nor stored. A property
    // absent from the initial map is created.
    void write(std::u16string_view property, const PropertyValue& value) override {
        failIfAsked(property);
        writes.emplace_back(property, value);
        properties[std::u16string(property)] = value;
    }

    // Skips the failure check, so a test can still read the property that failOn names.
    std::u16string text(const std::u16string& property) const {
        return std::get<std::u16string>(properties.at(property));
    }

    std::optional<std::u16string> failOn;
    std::map<std::u16string, PropertyValue> properties;
    std::vector<std::pair<std::u16string, PropertyValue>> writes;

private:
    void failIfAsked(std::u16string_view property) const {
        // failOn is not reset, so later accesses to that property fail too.
        if (failOn && *failOn == property)
            throw automation::AutomationError(automation::HostError::NoSuchMember);
    }

    ControlKind kind_;
};

class FakeForm final : public Form {
public:
    std::shared_ptr<FakeControl> add(ControlKind kind,
                                     std::map<std::u16string, PropertyValue> properties) {
        auto control = std::make_shared<FakeControl>(kind, std::move(properties));
        controls_.push_back(control);
        return control;
    }

    std::vector<std::shared_ptr<Control>> controls() override {
        // Counted so that a test can check how often the form was walked.
        ++enumerations;
        return controls_;
    }

    int enumerations = 0;

private:
    std::vector<std::shared_ptr<Control>> controls_;
};

} // namespace tessel::testing
