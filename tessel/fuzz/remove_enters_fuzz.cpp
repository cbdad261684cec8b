#include "automation/automation_error.h"
#include "remove_enters.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The original loop, word for word: find the first CR, splice two spaces in,
// start again. Lone CRs keep the character after them.
std::optional<std::u16string> referenceRemoveEnters(std::u16string text) {
    if (text.size() > 32767)
        return std::nullopt;
    for (std::size_t p = text.find(u'\r'); p != std::u16string::npos; p = text.find(u'\r')) {
        const std::size_t position = p + 1;
        if (position + 2 > 32767)
            return std::nullopt;
        const bool pair = p + 1 < text.size() && text[p + 1] == u'\n';
        text.replace(p, pair ? 2 : 1, u"  ");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes 0-3 map to CR, LF, 'x', space so line breaks are common; a long
    // run is built by repeating the input to reach the 16-bit limits.
    std::u16string text;
    const char16_t alphabet[] = {u'\r', u'\n', u'x', u' '};
    const std::size_t repeat = size > 0 && data[0] > 250 ? 300 : 1;
    for (std::size_t r = 0; r < repeat; ++r)
        for (std::size_t i = 0; i < size; ++i)
            text += alphabet[data[i] % 4];
    std::optional<std::u16string> actual;
    try {
        actual = tessel::RemoveEnters(text);
    } catch (const automation::AutomationError&) {
    }
    if (actual != referenceRemoveEnters(text))
        __builtin_trap();
    return 0;
}
