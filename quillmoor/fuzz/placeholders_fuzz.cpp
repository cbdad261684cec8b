#include "placeholders.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// A cell's text builds a title whole or not at all: every column asked for is
// one of the sheet's, text without braces comes back as it was, and a built
// text holds a brace only where the input escaped one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quillmoor::PlaceholderValues values{"City", "Region", [](std::int16_t column) {
                                            if (column < 1 || column > 16384)
                                                __builtin_trap();
                                            return std::optional<std::string>(
                                                column % 2 ? "cell" : std::string());
                                        }};
    const auto built = quillmoor::fillPlaceholders(text, values);
    const auto* filled = std::get_if<std::string>(&built);
    const bool hasBraces = text.find_first_of("{}") != std::string_view::npos;
    if (!hasBraces && (filled == nullptr || *filled != text))
        __builtin_trap();
    const bool escapes =
        text.find("{{") != std::string_view::npos || text.find("}}") != std::string_view::npos;
    if (filled != nullptr && !escapes && filled->find_first_of("{}") != std::string::npos)
        __builtin_trap();
    return 0;
}
