/*
 * Carries automation calls over to the portable functions: members check their pointers, turn BSTR
 * arguments into text, and pass the work to run or returnText, whose return value becomes the
 * HRESULT. The form given to putref_frm stays in frm_, and the four clearing members work on it,
 * so a client sets frm before clearing. The text, number, key and column members don't use that
 * state.
 */
#include "tessel_object.h"

#include "case_conversion.h"
#include "com_form.h"
#include "form_clearing.h"
#include "key_filters.h"
#include "number_to_text.h"
#include "printer_codes.h"
#include "remove_enters.h"
#include "report_columns.h"
#include "windows_case_mapping.h"

namespace tessel::com {
namespace {

const WindowsCaseMapping kCaseMapping;

} // namespace

TesselObject::TesselObject() : AutomationObject(kProgId) {}

// Detaching a temporary copy hands the caller a reference of its own while frm_ keeps its own; an
// unset form reads as null with S_OK.
STDMETHODIMP TesselObject::get_frm(IDispatch** frm) {
    if (frm == nullptr)
        return E_POINTER;
    *frm = comkit::ComPtr<IDispatch>(frm_).detach();
    return S_OK;
}

// The slot no type library describes: nothing reaches it, so it refuses.
STDMETHODIMP TesselObject::frmSlot(IDispatch*) {
    // The method still fills slot 8 of the function table, which keeps putref_frm at slot 9.
    return E_NOTIMPL;
}

// Assigning over frm_ drops the previous form, so passing null lets go of it.
STDMETHODIMP TesselObject::putref_frm(IDispatch* frm) {
    frm_ = comkit::ComPtr<IDispatch>::retain(frm);
    return S_OK;
}

// The result is made empty before any work, so it is a valid VARIANT even when the operation
// fails. An unset form is passed on as null, which leaves the choice of error to the operation.
// The ComForm lives on this stack frame, so an operation must not keep the pointer.
template <class Operation> HRESULT TesselObject::clearForm(VARIANT* result, Operation operation) {
    if (result == nullptr)
        return E_POINTER;
    VariantInit(result);
    return run([&] {
        if (!frm_) {
            operation(nullptr);
            return;
        }
        ComForm form(frm_.get());
        operation(&form);
    });
}

STDMETHODIMP TesselObject::ClearTextBoxes(VARIANT* result) {
    return clearForm(result, tessel::ClearTextBoxes);
}
STDMETHODIMP TesselObject::ClearComboBoxes(VARIANT* result) {
    return clearForm(result, tessel::ClearComboBoxes);
}
STDMETHODIMP TesselObject::ClearCheckBoxes(VARIANT* result) {
    return clearForm(result, tessel::ClearCheckBoxes);
}
STDMETHODIMP TesselObject::ClearMaskedEditBoxes(VARIANT* result) {
    return clearForm(result, tessel::ClearMaskedEditBoxes);
}

STDMETHODIMP TesselObject::AllowOnlyNumric(short* KeyAscii, short* result) {
    if (KeyAscii == nullptr || result == nullptr)
        return E_POINTER;
    *result = tessel::AllowOnlyNumric(*KeyAscii);
    return S_OK;
}
STDMETHODIMP TesselObject::AllowPhoneNos(short* KeyAscii, short* result) {
    if (KeyAscii == nullptr || result == nullptr)
        return E_POINTER;
    *result = tessel::AllowPhoneNos(*KeyAscii);
    return S_OK;
}

// Only a null pointer is refused here; a pointer to a null BSTR goes through as text.
STDMETHODIMP TesselObject::ConvertToCapital(BSTR* Text, BSTR* result) {
    return Text == nullptr ? E_POINTER : returnText(result, [&] {
        return tessel::ConvertToCapital(comkit::textArgument(Text), kCaseMapping);
    });
}
STDMETHODIMP TesselObject::ConvertToProper(BSTR* Text, BSTR* result) {
    return Text == nullptr ? E_POINTER : returnText(result, [&] {
        return tessel::ConvertToProper(comkit::textArgument(Text), kCaseMapping);
    });
}

STDMETHODIMP TesselObject::NumberToText(LONG lngNumber, BSTR* result) {
    return returnText(result, [&] { return tessel::NumberToText(lngNumber); });
}

STDMETHODIMP TesselObject::PrintingBold(BSTR strToPrint, BSTR* result) {
    return returnText(result, [&] { return tessel::PrintingBold(comkit::textOf(strToPrint)); });
}
STDMETHODIMP TesselObject::PrintingLarge(BSTR strToPrint, BSTR* result) {
    return returnText(result, [&] { return tessel::PrintingLarge(comkit::textOf(strToPrint)); });
}
STDMETHODIMP TesselObject::RemoveEnters(BSTR strString, BSTR* result) {
    return returnText(result, [&] { return tessel::RemoveEnters(comkit::textOf(strString)); });
}

STDMETHODIMP TesselObject::ReportCenterPos(BSTR strString, short intMaxCol, short* result) {
    return result == nullptr ? E_POINTER : run([&] {
        *result = tessel::ReportCenterPos(comkit::textOf(strString), intMaxCol);
    });
}
STDMETHODIMP TesselObject::ReportRightPos(BSTR strString, short intMaxCol, short* result) {
    return result == nullptr ? E_POINTER : run([&] {
        *result = tessel::ReportRightPos(comkit::textOf(strString), intMaxCol);
    });
}

} // namespace tessel::com
