#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessel {

// The host form as the clearing operations see it. The COM shell implements it
// with the form's control collection, interface queries and dispatch calls.
enum class ControlKind { TextBox, ComboBox, CheckBox, MaskedEditBox };

using PropertyValue = std::variant<std::u16string, std::int16_t>;

class Control {
public:
    virtual ~Control() = default;
    virtual bool isKind(ControlKind kind) const = 0;
    virtual std::int32_t readInteger(std::u16string_view property) = 0;
    virtual void write(std::u16string_view property, const PropertyValue& value) = 0;
};

class Form {
public:
    virtual ~Form() = default;
    // The controls in the collection's own order, enumerated once.
    virtual std::vector<std::shared_ptr<Control>> controls() = 0;
};

} // namespace tessel
