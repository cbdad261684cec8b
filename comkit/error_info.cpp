/*
 * Turns a failure into COM error info on the calling thread and hands the result code back. The
 * AutomationError and out-of-memory forms convert their text to wide and end in the first
 * reportError, which builds the error object and publishes it.
 */
#include "error_info.h"

#include "automation_string.h"
#include "com_ptr.h"

#include <string>

namespace comkit {

HRESULT reportError(HRESULT result, REFIID iid, std::wstring_view source,
                    std::wstring_view description) {
    ComPtr<ICreateErrorInfo> create;
    // Error info is an extra: without it the caller still gets the original result.
    if (FAILED(CreateErrorInfo(create.put())))
        return result;
    // The views need not end in a null character, which the setters require.
    const std::wstring sourceText(source);
    const std::wstring descriptionText(description);
    create->SetGUID(iid);
    create->SetSource(const_cast<LPOLESTR>(sourceText.c_str()));
    create->SetDescription(const_cast<LPOLESTR>(descriptionText.c_str()));
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.putVoid())))
        SetErrorInfo(0, info.get());
    return result;
}

HRESULT reportError(const automation::AutomationError& error, REFIID iid,
                    std::wstring_view source) {
    return reportError(errorNumberResult(error.number()), iid, source, wideOf(error.description()));
}

HRESULT reportOutOfMemory(REFIID iid, std::wstring_view source) {
    return reportError(E_OUTOFMEMORY, iid, source,
                       wideOf(automation::standardText(automation::HostError::OutOfMemory)));
}

} // namespace comkit
