#pragma once

#include "text/utf_convert.h"

#include <windows.h>

#include <oleauto.h>
#include <string>
#include <string_view>

namespace comkit {

// An automation string as a core's UTF-16 text; a null string is empty.
inline std::u16string_view textOf(BSTR text) {
    return {reinterpret_cast<const char16_t*>(text), SysStringLen(text)};
}

// A string parameter passed by reference; an optional one left out (no
// pointer) is empty.
inline std::u16string textArgument(const BSTR* argument) {
    return argument == nullptr ? std::u16string() : std::u16string(textOf(*argument));
}

// A new automation string, or null when it cannot be allocated.
inline BSTR allocateString(std::u16string_view text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
}

// Wide text of the platform (UTF-16 here) and a core's UTF-16 text.
inline std::u16string toU16(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}
inline std::wstring toWide(std::u16string_view text) {
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

// UTF-8 text (error descriptions, names) as wide text, and back.
inline std::wstring wideOf(std::string_view utf8) {
    return toWide(text::toUtf16(utf8));
}
inline std::string utf8Of(std::wstring_view wide) {
    return text::toUtf8(toU16(wide));
}

} // namespace comkit
