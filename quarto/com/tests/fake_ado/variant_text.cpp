/*
 * Turns a VARIANT into journal text without changing it. variantText separates the base type from
 * the flags and passes the address of the actual value to valueText, which formats it by type. A
 * reference to another VARIANT leads back into variantText, and object pointers are named through
 * the live list in control.cpp. That lookup takes the control lock, so a line must be built before
 * the lock is taken.
 */
#include "variant_text.h"

#include "control.h"

#include <cwchar>

namespace fake_ado {
namespace {

std::wstring hex(unsigned long value) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"0x%08lX", value);
    return text;
}

// Printable ASCII stays; quotes, backslashes, control and other characters
// are escaped so that a NUL or a line break inside text is visible.
std::wstring quoted(const wchar_t* text, std::size_t length) {
    std::wstring out = L"\"";
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'\0':
            out += L"\\0";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\n':
            out += L"\\n";
            break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += c;
            } else {
                wchar_t escape[8];
                std::swprintf(escape, std::size(escape), L"\\u%04X", static_cast<unsigned>(c));
                out += escape;
            }
        }
    }
    return out + L"\"";
}

std::wstring objectText(const wchar_t* type, IUnknown* object) {
    if (object == nullptr)
        return std::wstring(type) + L" null";
    const std::wstring name = nameOf(object);
    return std::wstring(type) + L" " + (name.empty() ? L"foreign" : name);
}

// The data pointer must address a value of exactly this type, not the VARIANT around it.
std::wstring valueText(VARTYPE type, const void* data) {
    switch (type) {
    case VT_EMPTY:
        return L"EMPTY";
    case VT_NULL:
        return L"NULL";
    case VT_I2:
        return L"I2 " + std::to_wstring(*static_cast<const SHORT*>(data));
    case VT_I4:
        return L"I4 " + std::to_wstring(*static_cast<const LONG*>(data));
    case VT_BOOL:
        // VARIANT_TRUE is -1, so true appears as "BOOL -1".
        return L"BOOL " + std::to_wstring(*static_cast<const VARIANT_BOOL*>(data));
    case VT_ERROR: {
        const SCODE code = *static_cast<const SCODE*>(data);
        return code == DISP_E_PARAMNOTFOUND ? L"missing" : L"ERROR " + hex(code);
    }
    case VT_BSTR: {
        const BSTR text = *static_cast<const BSTR*>(data);
        // SysStringLen counts embedded NULs, so text after one is kept. A null BSTR stays distinct
        // from an empty one, which gives a pair of quotes.
        return text == nullptr ? L"BSTR null" : L"BSTR " + quoted(text, SysStringLen(text));
    }
    case VT_DISPATCH:
        return objectText(L"DISPATCH", *static_cast<IDispatch* const*>(data));
    case VT_UNKNOWN:
        return objectText(L"UNKNOWN", *static_cast<IUnknown* const*>(data));
    case VT_VARIANT:
        return L"VARIANT " + variantText(*static_cast<const VARIANT*>(data));
    default:
        return L"VT " + std::to_wstring(type);
    }
}

} // namespace

std::wstring variantText(const VARIANT& value) {
    const VARTYPE type = value.vt & VT_TYPEMASK;
    // BYREF must be the only flag. 0x4003 splits into 0x4000 and type 3, and gives "BYREF I4" with
    // the value found through the pointer.
    if ((value.vt & ~VT_TYPEMASK) == VT_BYREF)
        return value.byref == nullptr ? L"BYREF null" : L"BYREF " + valueText(type, value.byref);
    // Arrays end here as a bare type: 0x2008 gives "VT 0x00002008". VT_VARIANT is valid only by
    // reference; without this test the value bytes would be read as a whole VARIANT.
    if ((value.vt & ~VT_TYPEMASK) != 0 || type == VT_VARIANT)
        return L"VT " + hex(value.vt);
    // The value members of VARIANT all start at the same place.
    return valueText(type, &value.lVal);
}

} // namespace fake_ado
