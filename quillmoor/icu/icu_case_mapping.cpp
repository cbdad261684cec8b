/*
 * Upper-cases UTF-8 text byte by byte when it is all ASCII and through an ICU case map otherwise;
 * an ICU failure is thrown as std::runtime_error.
 */
#include "icu_case_mapping.h"

#include <unicode/ucasemap.h>

#include <memory>
#include <stdexcept>

namespace quillmoor {
namespace {

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string IcuCaseMapping::toUpper(std::string_view utf8) const {
    // Most page texts are ASCII: spare them the library call.
    if (isAscii(utf8)) {
        std::string upper(utf8);
        for (auto& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                                   ucasemap_close);
    if (U_FAILURE(status))
        throw std::runtime_error(u_errorName(status));
    const auto length = static_cast<int32_t>(utf8.size());
    // Upper case can take more bytes than the input: nine U+0390 are 18 bytes, the buffer holds
    // 34, and the result needs 54.
    std::string upper(utf8.size() + 16, '\0');
    int32_t needed = ucasemap_utf8ToUpper(
        map.get(), upper.data(), static_cast<int32_t>(upper.size()), utf8.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        upper.resize(static_cast<std::size_t>(needed));
        // ICU returns at once when handed a failure status, so the overflow is cleared before the
        // retry. A result that leaves no room for a terminating zero is a warning, which passes
        // the check below.
        status = U_ZERO_ERROR;
        needed =
            ucasemap_utf8ToUpper(map.get(), upper.data(), needed, utf8.data(), length, &status);
    }
    if (U_FAILURE(status))
        throw std::runtime_error(u_errorName(status));
    upper.resize(static_cast<std::size_t>(needed));
    return upper;
}

} // namespace quillmoor
