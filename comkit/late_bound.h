#pragma once

#include "com_ptr.h"
#include "variant.h"

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <oaidl.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace comkit {

// A failed late-bound call: the callee's result, its error number (the
// exception's scode, or its wCode when that is 0, or the failing result) and
// its error description.
class DispatchError : public std::runtime_error {
public:
    DispatchError(HRESULT result, std::int32_t number, std::wstring description)
        : std::runtime_error("dispatch call failed"), result_(result), number_(number),
          description_(std::move(description)) {}
    HRESULT result() const { return result_; }
    std::int32_t number() const { return number_; }
    const std::wstring& description() const { return description_; }

private:
    HRESULT result_;
    std::int32_t number_;
    std::wstring description_;
};

// An owned VARIANT.
class Variant {
public:
    Variant() { VariantInit(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&value_); }
    VARIANT* get() { return &value_; }
    const VARIANT& operator*() const { return value_; }

private:
    VARIANT value_;
};

// Arguments for late-bound calls: plain values, a borrowed object, and the
// marker of an argument left out, all borrowed.
inline VARIANT longArgument(std::int32_t value) {
    return variantOf(value);
}
inline VARIANT objectArgument(IDispatch* object) {
    return variantOf(object);
}
inline VARIANT missingArgument() {
    return missingVariant();
}

// Properties and methods looked up by name at run time; failures throw DispatchError.
void getProperty(IDispatch* object, const wchar_t* name, Variant& result);
void putProperty(IDispatch* object, const wchar_t* name, const VARIANT& value);
// A method call with `arguments` in reading order (they stay the caller's);
// `result` may be null when the method's value is not wanted.
void callMethod(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> arguments,
                Variant* result);

// Every element of an automation collection, enumerated once through _NewEnum.
std::vector<ComPtr<IUnknown>> collectionElements(IDispatch* collection);

} // namespace comkit
