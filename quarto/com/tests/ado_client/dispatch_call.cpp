#include "dispatch_call.h"

#include <cwchar>

namespace ado_client {

Arguments::~Arguments() {
    for (auto& value : values_)
        VariantClear(&value);
}

Arguments& Arguments::add(VARIANT value) {
    values_.push_back(value);
    return *this;
}

Arguments& Arguments::i2(short value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = value;
    return add(v);
}

Arguments& Arguments::i4(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return add(v);
}

Arguments& Arguments::text(const std::wstring& value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return add(v);
}

Arguments& Arguments::object(IDispatch* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = value;
    if (value != nullptr)
        value->AddRef();
    return add(v);
}

Arguments& Arguments::objectSlot(IDispatch** slot) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_DISPATCH;
    v.ppdispVal = slot;
    return add(v);
}

Arguments& Arguments::missing() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return add(v);
}

Outcome::Outcome() {
    VariantInit(&value);
}

Outcome::~Outcome() {
    VariantClear(&value);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

std::wstring Outcome::description() const {
    return exception.bstrDescription != nullptr
               ? std::wstring(exception.bstrDescription, SysStringLen(exception.bstrDescription))
               : L"";
}

std::wstring Outcome::source() const {
    return exception.bstrSource != nullptr ? exception.bstrSource : L"";
}

std::wstring Outcome::summary() const {
    if (status == DISP_E_EXCEPTION)
        return hex(status) + L" scode " + hex(exception.scode) + L" [" + description() + L"]";
    return hex(status) + L" " + describe(value);
}

DISPID memberId(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

namespace {

void invoke(IDispatch* object, const wchar_t* name, std::vector<VARIANT>& values, DISPID* named,
            UINT namedCount, WORD flags, Outcome& outcome) {
    // IDispatch takes the arguments last first.
    std::vector<VARIANT> reversed(values.rbegin(), values.rend());
    DISPPARAMS params{reversed.data(), named, static_cast<UINT>(reversed.size()), namedCount};
    UINT argumentError = 0;
    outcome.status = object->Invoke(memberId(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags,
                                    &params, &outcome.value, &outcome.exception, &argumentError);
}

} // namespace

void call(IDispatch* object, const wchar_t* name, Arguments& arguments, Outcome& outcome,
          WORD flags) {
    invoke(object, name, arguments.values(), nullptr, 0, flags, outcome);
}

void get(IDispatch* object, const wchar_t* name, Outcome& outcome) {
    Arguments none;
    call(object, name, none, outcome, DISPATCH_PROPERTYGET);
}

void put(IDispatch* object, const wchar_t* name, Arguments& value, Outcome& outcome, WORD flags) {
    DISPID named = DISPID_PROPERTYPUT;
    invoke(object, name, value.values(), &named, 1, flags, outcome);
}

std::wstring hex(HRESULT value) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"0x%08lX", static_cast<unsigned long>(value));
    return text;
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
        return L"BSTR [" + std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) + L"]";
    case VT_DISPATCH:
        return value.pdispVal != nullptr ? L"DISPATCH" : L"DISPATCH null";
    default:
        return L"VT " + std::to_wstring(value.vt);
    }
}

} // namespace ado_client
