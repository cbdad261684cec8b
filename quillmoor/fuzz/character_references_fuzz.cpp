#include "page_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decoding never fails and never makes a text longer: every reference it
// replaces is at least as long as the character it stands for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    const std::string text = quillmoor::decodeCharacterReferences(markup);
    if (text.size() > markup.size())
        __builtin_trap();
    return 0;
}
