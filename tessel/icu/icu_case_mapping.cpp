/*
 * Maps text through ICU's string functions in at most two passes: the first writes into a buffer
 * as long as the input, the second runs only when ICU reports that the result needs more room.
 */
#include "icu_case_mapping.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <limits>
#include <stdexcept>

namespace tessel {
namespace {

using IcuCaseFunction = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*,
                                    UErrorCode*);

std::u16string mapCase(std::u16string_view text, IcuCaseFunction function) {
    // Keeps the length within ICU's int32_t even if the result grows fourfold.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4))
        throw std::length_error("text too long for case mapping");
    const auto length = static_cast<int32_t>(text.size());
    std::u16string result(text.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // A null locale id selects the default locale ("" would be the root locale).
    int32_t needed = function(result.data(), length, text.data(), length, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(static_cast<std::size_t>(needed));
        // ICU functions return at once when the status already holds a failure, so the retry needs
        // it cleared.
        status = U_ZERO_ERROR;
        needed = function(result.data(), needed, text.data(), length, nullptr, &status);
    }
    if (U_FAILURE(status))
        throw std::runtime_error(u_errorName(status));
    // A result may also be shorter than the buffer; this cuts off the spare zeros.
    result.resize(static_cast<std::size_t>(needed));
    return result;
}

} // namespace

std::u16string IcuCaseMapping::toUpper(std::u16string_view text) const {
    return mapCase(text, u_strToUpper);
}

std::u16string IcuCaseMapping::toLower(std::u16string_view text) const {
    return mapCase(text, u_strToLower);
}

} // namespace tessel
