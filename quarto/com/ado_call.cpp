/*
 * Wraps text in a VARIANT and reads VARIANTs back as plain values, throwing AutomationError when
 * allocation or conversion fails.
 */
#include "ado_call.h"

namespace quarto::com {
namespace {

using automation::AutomationError;
using automation::HostError;

// Converts in place, so the caller's variant keeps the new type afterwards.
void convert(comkit::Variant& value, VARTYPE type) {
    if (FAILED(VariantChangeType(value.get(), value.get(), 0, type)))
        throw AutomationError(HostError::TypeMismatch);
}

} // namespace

TextArgument::TextArgument(const std::u16string& text) {
    VariantInit(&value_);
    value_.bstrVal = comkit::allocateString(text);
    if (value_.bstrVal == nullptr)
        throw AutomationError(HostError::OutOfMemory);
    // Set last, so the variant stays VT_EMPTY until it holds a string.
    value_.vt = VT_BSTR;
}

std::int32_t longValue(comkit::Variant& value) {
    convert(value, VT_I4);
    return (*value).lVal;
}

bool booleanValue(comkit::Variant& value) {
    convert(value, VT_BOOL);
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE.
    return (*value).boolVal != VARIANT_FALSE;
}

} // namespace quarto::com
