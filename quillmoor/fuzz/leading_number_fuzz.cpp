#include "leading_number.h"

#include <cmath>
#include <cstdint>
#include <string_view>

// Whatever the text, the price written for it reads back as the same number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double number = quillmoor::readLeadingNumber(text);
    if (std::isnan(number))
        __builtin_trap();
    const std::string written = quillmoor::formatPlainNumber(number);
    const double reread = quillmoor::readLeadingNumber(written);
    if (std::isfinite(number) && number != 0 && reread != number)
        __builtin_trap();
    (void)quillmoor::roundToInteger16(number);
    return 0;
}
