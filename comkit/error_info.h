#pragma once

#include <windows.h>

#include <oaidl.h>
#include <string_view>

namespace comkit {

// The failure result of an automation host's run-time error number.
constexpr HRESULT automationErrorResult(unsigned number) {
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number & 0xFFFF);
}

// Publishes the error through SetErrorInfo (ITypeInfo::Invoke copies it into
// EXCEPINFO) and returns `result` for the caller to hand back.
HRESULT reportError(HRESULT result, REFIID iid, std::wstring_view source,
                    std::wstring_view description);

} // namespace comkit
