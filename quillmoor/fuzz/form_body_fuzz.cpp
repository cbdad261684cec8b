#include "text.h"

#include <cstdint>
#include <string_view>

using namespace quillmoor::localsite;

// Every decoded name and value is valid UTF-8 and no field is nameless.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const FormField& field : parseFormBody(body)) {
        if (field.name.empty())
            __builtin_trap();
        if (validUtf8(field.name) != field.name || validUtf8(field.value) != field.value)
            __builtin_trap();
    }
    return 0;
}
