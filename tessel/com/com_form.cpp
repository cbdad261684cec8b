/*
 * Presents a live automation form to the clearing logic as a list of Control objects. controls
 * checks that the object answers the form interface, reads its Controls property and wraps each
 * element in a ComControl. That wrapper tests the kind by QueryInterface and reads or writes
 * properties by name through IDispatch. A DispatchError raised on the way is turned into an
 * AutomationError by rethrow.
 */
#include "com_form.h"

#include "automation/automation_error.h"
#include "automation_string.h"
#include "control_kinds.h"
#include "late_bound.h"

#include <algorithm>

namespace tessel::com {
namespace {

using automation::AutomationError;
using automation::HostError;

// Errors of the host reach the caller with the host's own number and text.
[[noreturn]] void rethrow(const comkit::DispatchError& error) {
    // A control-facility result carries the host's error number in its low 16 bits: 0x800A017C
    // becomes 380. An unknown name or member becomes the NoSuchMember number, and any other result
    // is passed on whole.
    const HRESULT result = error.result();
    const std::int32_t number =
        HRESULT_FACILITY(result) == FACILITY_CONTROL
            ? HRESULT_CODE(result)
            : (result == DISP_E_UNKNOWNNAME || result == DISP_E_MEMBERNOTFOUND
                   ? automation::numberOf(HostError::NoSuchMember)
                   : static_cast<std::int32_t>(result));
    throw AutomationError(number, comkit::utf8Of(error.description()));
}

class ComControl final : public Control {
public:
    explicit ComControl(comkit::ComPtr<IUnknown> control) : control_(std::move(control)) {}

    bool isKind(ControlKind kind) const override {
        if (!control_)
            return false;
        // The kind asked for must have a row in kControlKindInterfaces, because the entry found is
        // used directly.
        const auto entry =
            std::find_if(kControlKindInterfaces.begin(), kControlKindInterfaces.end(),
                         [kind](const auto& known) { return known.kind == kind; });
        comkit::ComPtr<IUnknown> answered;
        return SUCCEEDED(control_->QueryInterface(entry->interfaceId, answered.putVoid()));
    }

    std::int32_t readInteger(std::u16string_view property) override {
        try {
            comkit::Variant value;
            comkit::getProperty(dispatch().get(), memberName(property).c_str(), value);
            // Converts in place, so a property held as the text "2" reads as 2; a value that
            // cannot become a 32-bit integer is a type mismatch.
            if (FAILED(VariantChangeType(value.get(), value.get(), 0, VT_I4)))
                throw AutomationError(HostError::TypeMismatch);
            return (*value).lVal;
        } catch (const comkit::DispatchError& error) {
            rethrow(error);
        }
    }

    void write(std::u16string_view property, const PropertyValue& value) override {
        try {
            comkit::Variant argument;
            if (const auto* text = std::get_if<std::u16string>(&value)) {
                argument.get()->vt = VT_BSTR;
                argument.get()->bstrVal = comkit::allocateString(*text);
            } else {
                argument.get()->vt = VT_I2;
                argument.get()->iVal = std::get<std::int16_t>(value);
            }
            comkit::putProperty(dispatch().get(), memberName(property).c_str(), *argument);
        } catch (const comkit::DispatchError& error) {
            rethrow(error);
        }
    }

private:
    static std::wstring memberName(std::u16string_view property) {
        // Copies unit for unit, which is right because wchar_t is a 16-bit UTF-16 unit on Windows.
        return std::wstring(property.begin(), property.end());
    }

    comkit::ComPtr<IDispatch> dispatch() const {
        comkit::ComPtr<IDispatch> result;
        if (!control_ || FAILED(control_->QueryInterface(IID_IDispatch, result.putVoid())))
            throw AutomationError(HostError::NoSuchMember);
        return result;
    }

    comkit::ComPtr<IUnknown> control_;
};

} // namespace

std::vector<std::shared_ptr<Control>> ComForm::controls() {
    comkit::ComPtr<IUnknown> isForm;
    // Tested before any property is read, so an object that is not a form fails with a type
    // mismatch and stays untouched.
    if (FAILED(form_->QueryInterface(kFormInterface, isForm.putVoid())))
        throw AutomationError(HostError::TypeMismatch);
    try {
        comkit::Variant collection;
        comkit::getProperty(form_.get(), L"Controls", collection);
        const VARIANT& found = *collection;
        if (found.vt != VT_DISPATCH || found.pdispVal == nullptr)
            throw AutomationError(HostError::NoSuchMember);
        std::vector<std::shared_ptr<Control>> result;
        // The list is complete before the caller writes to the first control.
        for (auto& element : comkit::collectionElements(found.pdispVal))
            result.push_back(std::make_shared<ComControl>(std::move(element)));
        return result;
    } catch (const comkit::DispatchError& error) {
        rethrow(error);
    }
}

} // namespace tessel::com
