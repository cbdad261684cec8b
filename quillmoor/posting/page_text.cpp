#include "page_text.h"

#include <unicode/ucasemap.h>

#include <memory>
#include <stdexcept>

namespace quillmoor {

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string toUpperText(std::string_view utf8) {
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string upper(utf8);
        for (auto& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language-specific rules such as the Turkish dotted I.
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                                   ucasemap_close);
    if (U_FAILURE(status))
        throw std::runtime_error(u_errorName(status));
    const auto length = static_cast<int32_t>(utf8.size());
    std::string upper(utf8.size() + 16, '\0');
    int32_t needed = ucasemap_utf8ToUpper(
        map.get(), upper.data(), static_cast<int32_t>(upper.size()), utf8.data(), length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        upper.resize(static_cast<std::size_t>(needed));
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
