#include "tessel_object.h"

#include "automation_string.h"
#include "case_conversion.h"
#include "com_form.h"
#include "error_info.h"
#include "form_clearing.h"
#include "key_filters.h"
#include "number_to_text.h"
#include "printer_codes.h"
#include "remove_enters.h"
#include "report_columns.h"
#include "windows_case_mapping.h"

namespace tessel::com {
namespace {

constexpr wchar_t kSource[] = L"Tessel.clsTessel";

// Runs one member body: core errors become failure results with error info.
template <class Body> HRESULT guarded(Body&& body) {
    return comkit::runMember(IID__clsTessel, kSource, body);
}

HRESULT deliver(std::u16string_view text, BSTR* result) {
    *result = comkit::allocateString(text);
    return *result == nullptr ? E_OUTOFMEMORY : S_OK;
}

template <class Operation> HRESULT clearForm(IDispatch* frm, VARIANT* result, Operation operation) {
    if (result == nullptr)
        return E_POINTER;
    VariantInit(result);
    return guarded([&] {
        if (frm == nullptr) {
            operation(nullptr);
            return;
        }
        ComForm form(frm);
        operation(&form);
    });
}

const WindowsCaseMapping kCaseMapping;

} // namespace

STDMETHODIMP TesselObject::get_frm(IDispatch** frm) {
    if (frm == nullptr)
        return E_POINTER;
    *frm = comkit::ComPtr<IDispatch>(frm_).detach();
    return S_OK;
}

// The slot no type library describes: nothing reaches it, so it refuses.
STDMETHODIMP TesselObject::frmSlot(IDispatch*) {
    return E_NOTIMPL;
}

STDMETHODIMP TesselObject::putref_frm(IDispatch* frm) {
    frm_ = comkit::ComPtr<IDispatch>::retain(frm);
    return S_OK;
}

STDMETHODIMP TesselObject::ClearTextBoxes(VARIANT* result) {
    return clearForm(frm_.get(), result, tessel::ClearTextBoxes);
}
STDMETHODIMP TesselObject::ClearComboBoxes(VARIANT* result) {
    return clearForm(frm_.get(), result, tessel::ClearComboBoxes);
}
STDMETHODIMP TesselObject::ClearCheckBoxes(VARIANT* result) {
    return clearForm(frm_.get(), result, tessel::ClearCheckBoxes);
}
STDMETHODIMP TesselObject::ClearMaskedEditBoxes(VARIANT* result) {
    return clearForm(frm_.get(), result, tessel::ClearMaskedEditBoxes);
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

STDMETHODIMP TesselObject::ConvertToCapital(BSTR* Text, BSTR* result) {
    if (Text == nullptr || result == nullptr)
        return E_POINTER;
    *result = nullptr;
    HRESULT delivered = S_OK;
    const HRESULT status = guarded([&] {
        delivered = deliver(tessel::ConvertToCapital(comkit::textOf(*Text), kCaseMapping), result);
    });
    return FAILED(status) ? status : delivered;
}
STDMETHODIMP TesselObject::ConvertToProper(BSTR* Text, BSTR* result) {
    if (Text == nullptr || result == nullptr)
        return E_POINTER;
    *result = nullptr;
    HRESULT delivered = S_OK;
    const HRESULT status = guarded([&] {
        delivered = deliver(tessel::ConvertToProper(comkit::textOf(*Text), kCaseMapping), result);
    });
    return FAILED(status) ? status : delivered;
}

STDMETHODIMP TesselObject::NumberToText(LONG lngNumber, BSTR* result) {
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    HRESULT delivered = S_OK;
    const HRESULT status =
        guarded([&] { delivered = deliver(tessel::NumberToText(lngNumber), result); });
    return FAILED(status) ? status : delivered;
}

STDMETHODIMP TesselObject::PrintingBold(BSTR strToPrint, BSTR* result) {
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    HRESULT delivered = S_OK;
    const HRESULT status = guarded(
        [&] { delivered = deliver(tessel::PrintingBold(comkit::textOf(strToPrint)), result); });
    return FAILED(status) ? status : delivered;
}
STDMETHODIMP TesselObject::PrintingLarge(BSTR strToPrint, BSTR* result) {
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    HRESULT delivered = S_OK;
    const HRESULT status = guarded(
        [&] { delivered = deliver(tessel::PrintingLarge(comkit::textOf(strToPrint)), result); });
    return FAILED(status) ? status : delivered;
}
STDMETHODIMP TesselObject::RemoveEnters(BSTR strString, BSTR* result) {
    if (result == nullptr)
        return E_POINTER;
    *result = nullptr;
    HRESULT delivered = S_OK;
    const HRESULT status = guarded(
        [&] { delivered = deliver(tessel::RemoveEnters(comkit::textOf(strString)), result); });
    return FAILED(status) ? status : delivered;
}

STDMETHODIMP TesselObject::ReportCenterPos(BSTR strString, short intMaxCol, short* result) {
    if (result == nullptr)
        return E_POINTER;
    return guarded(
        [&] { *result = tessel::ReportCenterPos(comkit::textOf(strString), intMaxCol); });
}
STDMETHODIMP TesselObject::ReportRightPos(BSTR strString, short intMaxCol, short* result) {
    if (result == nullptr)
        return E_POINTER;
    return guarded([&] { *result = tessel::ReportRightPos(comkit::textOf(strString), intMaxCol); });
}

} // namespace tessel::com
