#include "number_to_text.h"

#include <cstdint>
#include <cstring>
#include <string>

// Every word ends with one blank, words are separated by one blank, and only
// negative numbers start with "Minus ".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(std::int32_t))
        return 0;
    std::int32_t number = 0;
    std::memcpy(&number, data, sizeof number);
    const std::u16string words = tessel::NumberToText(number);
    if (number == 0 ? !words.empty() : (words.empty() || words.back() != u' '))
        __builtin_trap();
    if (words.find(u"  ") != std::u16string::npos || (!words.empty() && words.front() == u' '))
        __builtin_trap();
    if ((words.rfind(u"Minus ", 0) == 0) != (number < 0))
        __builtin_trap();
    return 0;
}
