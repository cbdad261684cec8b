#pragma once

#include "com_ptr.h"

#include <windows.h>

#include <oaidl.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace comkit {

// A failed late-bound call: the callee's result and its error description.
class DispatchError : public std::runtime_error {
public:
    DispatchError(HRESULT result, std::wstring description)
        : std::runtime_error("dispatch call failed"), result_(result),
          description_(std::move(description)) {}
    HRESULT result() const { return result_; }
    const std::wstring& description() const { return description_; }

private:
    HRESULT result_;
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

// Properties and methods looked up by name at run time; failures throw DispatchError.
void getProperty(IDispatch* object, const wchar_t* name, Variant& result);
void putProperty(IDispatch* object, const wchar_t* name, const VARIANT& value);

// Every element of an automation collection, enumerated once through _NewEnum.
std::vector<ComPtr<IUnknown>> collectionElements(IDispatch* collection);

} // namespace comkit
