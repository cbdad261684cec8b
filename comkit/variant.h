#pragma once

#include <windows.h>

#include <oaidl.h>
#include <oleauto.h>

namespace comkit {

// VARIANTs that borrow what they hold: nothing is copied or counted, so the
// caller keeps what it owns and never clears them.
// Only its type set, for the functions below.
inline VARIANT variantOfType(VARTYPE type) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    return value;
}
inline VARIANT variantOf(short value) {
    VARIANT v = variantOfType(VARTYPE{VT_I2});
    v.iVal = value;
    return v;
}
inline VARIANT variantOf(int value) {
    VARIANT v = variantOfType(VARTYPE{VT_I4});
    v.lVal = value;
    return v;
}
inline VARIANT variantOf(LONG value) {
    return variantOf(static_cast<int>(value));
}
inline VARIANT variantOf(BSTR value) {
    VARIANT v = variantOfType(VARTYPE{VT_BSTR});
    v.bstrVal = value;
    return v;
}
inline VARIANT variantOf(IDispatch* value) {
    VARIANT v = variantOfType(VARTYPE{VT_DISPATCH});
    v.pdispVal = value;
    return v;
}

// The marker of an argument left out.
inline VARIANT missingVariant() {
    VARIANT v = variantOfType(VARTYPE{VT_ERROR});
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// By reference to `slot`, typed as variantOf types a T.
template <class T> VARIANT referenceTo(T* slot) {
    VARIANT reference = variantOf(T{});
    reference.vt |= VT_BYREF;
    reference.byref = slot;
    return reference;
}

} // namespace comkit
