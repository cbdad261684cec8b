#include "late_bound.h"

#include "automation/host_error.h"
#include "automation_string.h"

#include <algorithm>

namespace comkit {
namespace {

constexpr wchar_t kAutomationError[] = L"Automation error";

std::wstring noSuchMemberText() {
    return wideOf(automation::standardText(automation::HostError::NoSuchMember));
}

// The description the callee left in the thread's error info, if any.
std::wstring errorInfoText() {
    ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    // GetErrorInfo returns S_FALSE when the thread has none, hence the comparison with S_OK; a
    // success also takes the object off the thread.
    if (GetErrorInfo(0, info.put()) != S_OK || !info || FAILED(info->GetDescription(&description)))
        return kAutomationError;
    std::wstring text(description, SysStringLen(description));
    SysFreeString(description);
    return text.empty() ? kAutomationError : text;
}

// Chooses the source of the details: a DISP_E_EXCEPTION result has them in the exception record,
// other failures only in the thread's error info.
[[noreturn]] void throwFailure(HRESULT result, EXCEPINFO& exception) {
    if (result == DISP_E_EXCEPTION) {
        // The callee may postpone filling the record, so this has to run before the fields are
        // read.
        if (exception.pfnDeferredFillIn != nullptr)
            exception.pfnDeferredFillIn(&exception);
        // A record without an scode carries its number in wCode: 1004 gives the code 0x800A03EC
        // and the number 1004.
        const HRESULT code = exception.scode != 0
                                 ? exception.scode
                                 : MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, exception.wCode);
        const std::int32_t number =
            exception.scode != 0 ? static_cast<std::int32_t>(exception.scode) : exception.wCode;
        std::wstring description =
            exception.bstrDescription != nullptr
                ? std::wstring(exception.bstrDescription, SysStringLen(exception.bstrDescription))
                : kAutomationError;
        // The caller of Invoke owns these strings; the description has been copied, so they can go
        // before the throw.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw DispatchError(code, number, std::move(description));
    }
    throw DispatchError(result, static_cast<std::int32_t>(result), errorInfoText());
}

DISPID memberId(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name);
    const HRESULT result = object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result))
        throw DispatchError(result, static_cast<std::int32_t>(result), noSuchMemberText());
    return id;
}

void invoke(IDispatch* object, DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result) {
    // Error info left by an earlier call must not describe this one.
    SetErrorInfo(0, nullptr);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                          &exception, &argumentError);
    if (FAILED(status))
        throwFailure(status, exception);
}

} // namespace

void getProperty(IDispatch* object, const wchar_t* name, Variant& result) {
    DISPPARAMS params{};
    invoke(object, memberId(object, name), DISPATCH_PROPERTYGET, params, result.get());
}

void putProperty(IDispatch* object, const wchar_t* name, const VARIANT& value) {
    VARIANT argument = value;
    // A property put must name its new value DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&argument, &named, 1, 1};
    invoke(object, memberId(object, name), DISPATCH_PROPERTYPUT, params, nullptr);
}

void callMethod(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> arguments,
                Variant* result) {
    // IDispatch takes the arguments last to first.
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    invoke(object, memberId(object, name), DISPATCH_METHOD, params,
           result != nullptr ? result->get() : nullptr);
}

std::vector<ComPtr<IUnknown>> collectionElements(IDispatch* collection) {
    Variant enumerator;
    DISPPARAMS params{};
    // Both flags are passed because a collection may expose its enumerator as a method or as a
    // property.
    invoke(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params,
           enumerator.get());
    ComPtr<IEnumVARIANT> elements;
    const VARIANT& found = *enumerator;
    // IDispatch derives from IUnknown and both pointers share the variant's union, so punkVal
    // serves either type.
    IUnknown* source = found.vt == VT_UNKNOWN || found.vt == VT_DISPATCH ? found.punkVal : nullptr;
    if (source == nullptr || FAILED(source->QueryInterface(IID_IEnumVARIANT, elements.putVoid())))
        throw DispatchError(E_NOINTERFACE, static_cast<std::int32_t>(E_NOINTERFACE),
                            noSuchMemberText());

    std::vector<ComPtr<IUnknown>> result;
    for (;;) {
        Variant element;
        ULONG fetched = 0;
        const HRESULT status = elements->Next(1, element.get(), &fetched);
        if (FAILED(status))
            throw DispatchError(status, static_cast<std::int32_t>(status), kAutomationError);
        // Next answers S_FALSE once it cannot deliver the one element asked for.
        if (status != S_OK || fetched == 0)
            break;
        const VARIANT& item = *element;
        // The element variant drops its reference at the end of this pass, so retain takes
        // another. Values that are not objects become null pointers, which keeps positions in step
        // with the collection.
        if ((item.vt == VT_UNKNOWN || item.vt == VT_DISPATCH) && item.punkVal != nullptr)
            result.push_back(ComPtr<IUnknown>::retain(item.punkVal));
        else
            result.emplace_back();
    }
    return result;
}

} // namespace comkit
