/*
 * Wraps the shared late-bound `call` for property gets and puts, and turns a VARIANT or a whole
 * call result into short text for check messages.
 */
#include "dispatch_call.h"

namespace ado_client {

void get(IDispatch* object, const wchar_t* name, Outcome& outcome) {
    Arguments none;
    call(object, name, none, outcome, DISPATCH_PROPERTYGET);
}

void put(IDispatch* object, const wchar_t* name, Arguments& value, Outcome& outcome, WORD flags) {
    call(object, name, value, outcome, flags);
}

VARIANT slotArgument(IDispatch** slot) {
    VARIANT value;
    VariantInit(&value);
    // The VARIANT holds just the address of the slot and takes no reference, so the slot must
    // outlive the call.
    value.vt = VT_BYREF | VT_DISPATCH;
    value.ppdispVal = slot;
    return value;
}

std::wstring describe(const VARIANT& value) {
    switch (value.vt) {
    case VT_EMPTY:
        return L"EMPTY";
    case VT_I2:
        return L"I2 " + std::to_wstring(value.iVal);
    case VT_I4:
        return L"I4 " + std::to_wstring(value.lVal);
    case VT_BOOL:
        return L"BOOL " + std::to_wstring(value.boolVal);
    case VT_BSTR:
        return L"BSTR [" + comkit::testing::textOf(value.bstrVal) + L"]";
    case VT_DISPATCH:
        return value.pdispVal != nullptr ? L"DISPATCH" : L"DISPATCH null";
    // Other types show their bare number: a `slotArgument` value, VT_BYREF | VT_DISPATCH, is 16384
    // + 9 and reads "VT 16393".
    default:
        return L"VT " + std::to_wstring(value.vt);
    }
}

std::wstring summary(const Outcome& outcome) {
    if (outcome.status == DISP_E_EXCEPTION)
        return hex(outcome.status) + L" scode " + hex(outcome.exception.scode) + L" [" +
               outcome.description() + L"]";
    return hex(outcome.status) + L" " + describe(outcome.value);
}

} // namespace ado_client
