/*
 * Implements upper and lower casing with the Windows locale tables; both methods differ only in
 * the flag they pass to mapCase.
 */
#include "windows_case_mapping.h"

#include <windows.h>

#include <new>

namespace tessel::com {
namespace {

std::u16string mapCase(std::u16string_view text, DWORD flags) {
    // LCMapStringEx rejects a zero length, which would otherwise end in bad_alloc below.
    if (text.empty())
        return {};
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    flags |= LCMAP_LINGUISTIC_CASING;
    // With no buffer the call returns the size needed; as the length is explicit, no terminator is
    // counted.
    const int size = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, source, length, nullptr, 0,
                                   nullptr, nullptr, 0);
    if (size <= 0)
        throw std::bad_alloc();
    std::u16string result(static_cast<std::size_t>(size), u'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, source, length,
                  reinterpret_cast<wchar_t*>(result.data()), size, nullptr, nullptr, 0);
    return result;
}

} // namespace

std::u16string WindowsCaseMapping::toUpper(std::u16string_view text) const {
    return mapCase(text, LCMAP_UPPERCASE);
}
std::u16string WindowsCaseMapping::toLower(std::u16string_view text) const {
    return mapCase(text, LCMAP_LOWERCASE);
}

} // namespace tessel::com
