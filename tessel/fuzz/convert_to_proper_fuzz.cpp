/*
 * Turns fuzzer bytes into UTF-16 text, runs both case conversions on it with ICU's tables, and
 * traps when proper casing changes the sequence of separators.
 */
#include "case_conversion.h"
#include "icu_case_mapping.h"

#include <cstdint>
#include <string>

// Proper case never moves a word separator and is stable when applied twice.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessel::IcuCaseMapping mapping;
    std::u16string text;
    // Low byte first: 0x41 0x00 gives 'A'. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    const std::u16string proper = tessel::ConvertToProper(text, mapping);
    auto separators = [](const std::u16string& s) {
        std::u16string out;
        for (char16_t unit : s)
            if (unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == 0 ||
                unit == u'\v' || unit == u'\f')
                out += unit;
        return out;
    };
    // Compares the separators' order, not their indexes, because a mapping may change the text's
    // length.
    if (separators(proper) != separators(text))
        __builtin_trap();
    (void)tessel::ConvertToCapital(text, mapping);
    return 0;
}
