#pragma once

#include "automation/automation_error.h"

#include <windows.h>

#include <cstdint>
#include <new>
#include <oaidl.h>
#include <string>
#include <string_view>

namespace comkit {

// The failure result of an automation host's run-time error number.
constexpr HRESULT automationErrorResult(unsigned number) {
    return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number & 0xFFFF);
}

// The failure result that carries an error number: numbers in the host's
// run-time range become its failure results, a negative number already is a
// failure result (passed on from another component), anything else is E_FAIL.
constexpr HRESULT errorNumberResult(std::int32_t number) {
    if (number > 0 && number <= 0xFFFF)
        return automationErrorResult(static_cast<unsigned>(number));
    return number < 0 ? static_cast<HRESULT>(number) : E_FAIL;
}

// Publishes the error through SetErrorInfo (ITypeInfo::Invoke copies it into
// EXCEPINFO) and returns `result` for the caller to hand back.
HRESULT reportError(HRESULT result, REFIID iid, std::wstring_view source,
                    std::wstring_view description);

// The failure result of `error`'s number, with its description as error info.
HRESULT reportError(const automation::AutomationError& error, REFIID iid, std::wstring_view source);
// E_OUTOFMEMORY, described as the host describes running out of memory.
HRESULT reportOutOfMemory(REFIID iid, std::wstring_view source);

// Runs one member body of a component's object: an AutomationError becomes the
// failure result of its number with error info, as does running out of memory.
template <class Body> HRESULT runMember(REFIID iid, std::wstring_view source, Body&& body) {
    try {
        body();
        return S_OK;
    } catch (const automation::AutomationError& error) {
        return reportError(error, iid, source);
    } catch (const std::bad_alloc&) {
        return reportOutOfMemory(iid, source);
    }
}

} // namespace comkit
