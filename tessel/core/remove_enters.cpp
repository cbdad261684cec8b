#include "remove_enters.h"

#include "checked_integer.h"

namespace tessel {

std::u16string RemoveEnters(std::u16string_view strString) {
    toInteger16(strString.size());
    std::u16string result;
    result.reserve(strString.size() + 16);
    for (std::size_t i = 0; i < strString.size(); ++i) {
        if (strString[i] != u'\r') {
            result += strString[i];
            continue;
        }
        // The break's 1-based position in the working text, and the one after
        // the pair, are 16-bit: the earlier replacements put it at result.size() + 1.
        const std::int16_t position = toInteger16(result.size() + 1);
        toInteger16(position + 2);
        result += u"  ";
        if (i + 1 < strString.size() && strString[i + 1] == u'\n')
            ++i;
    }
    return result;
}

} // namespace tessel
