#pragma once

#include "automation_object.h"
#include "com_ptr.h"
#include "tessel.h"

namespace tessel::com {

// clsTessel: maps each member of _clsTessel onto the portable core.
class TesselObject final : public comkit::AutomationObject<_clsTessel> {
public:
    // Its ProgID, class name and the source of its errors.
    static constexpr wchar_t kProgId[] = L"Tessel.clsTessel";

    TesselObject();

    STDMETHODIMP get_frm(IDispatch** frm) override;
    // Fills slot 8 of the function table, between the frm getter at 7 and the putref setter at 9,
    // so that later members keep their offsets.
    STDMETHODIMP frmSlot(IDispatch* frm) override;
    STDMETHODIMP putref_frm(IDispatch* frm) override;
    STDMETHODIMP ClearTextBoxes(VARIANT* result) override;
    STDMETHODIMP ClearComboBoxes(VARIANT* result) override;
    STDMETHODIMP ClearCheckBoxes(VARIANT* result) override;
    STDMETHODIMP ClearMaskedEditBoxes(VARIANT* result) override;
    STDMETHODIMP AllowOnlyNumric(short* KeyAscii, short* result) override;
    STDMETHODIMP AllowPhoneNos(short* KeyAscii, short* result) override;
    STDMETHODIMP ConvertToCapital(BSTR* Text, BSTR* result) override;
    STDMETHODIMP ConvertToProper(BSTR* Text, BSTR* result) override;
    STDMETHODIMP NumberToText(LONG lngNumber, BSTR* result) override;
    STDMETHODIMP PrintingBold(BSTR strToPrint, BSTR* result) override;
    STDMETHODIMP PrintingLarge(BSTR strToPrint, BSTR* result) override;
    STDMETHODIMP RemoveEnters(BSTR strString, BSTR* result) override;
    STDMETHODIMP ReportCenterPos(BSTR strString, short intMaxCol, short* result) override;
    STDMETHODIMP ReportRightPos(BSTR strString, short intMaxCol, short* result) override;

private:
    // Runs a clearing operation on the form held in frm.
    template <class Operation> HRESULT clearForm(VARIANT* result, Operation operation);

    // An owning reference, null until a client sets a form. It keeps the form alive until it is
    // replaced or this object goes.
    comkit::ComPtr<IDispatch> frm_;
};

} // namespace tessel::com
