#include "flow_file.h"

#include <cstdint>
#include <string_view>

// A user's flow file is read without a crash or a hang, whatever it holds;
// every problem is told with a place in the file and some words.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quillmoor::FlowLoad load = quillmoor::parseFlow(text, "fuzz.yaml");
    if (const auto* errors = std::get_if<std::vector<quillmoor::FlowError>>(&load)) {
        if (errors->empty())
            __builtin_trap();
        for (const quillmoor::FlowError& error : *errors)
            if (error.message.empty() || error.place.line < 1)
                __builtin_trap();
    }
    return 0;
}
