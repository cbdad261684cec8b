#pragma once

#include <windows.h>

#include <oleauto.h>
#include <string>
#include <string_view>

namespace tessel::com {

// An automation string as the core's UTF-16 text; a null string is empty.
inline std::u16string_view textOf(BSTR text) {
    return {reinterpret_cast<const char16_t*>(text), SysStringLen(text)};
}

// A new automation string, or null when it cannot be allocated.
inline BSTR allocateString(std::u16string_view text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
}

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

} // namespace tessel::com
