#include "city_cell.h"

#include "page_text.h"

namespace quillmoor {
namespace {

constexpr std::string_view kSeparator = " > ";

// Byte length of the UTF-8 character at the start of `text`.
std::size_t firstCharacterLength(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

} // namespace

RegionAndCity splitCityCell(std::string_view cell) {
    const auto at = cell.find(kSeparator);
    if (at == std::string_view::npos) {
        const std::size_t skip = cell.empty() ? 0 : firstCharacterLength(cell);
        return {"", std::string(trimBlanks(cell.substr(skip)))};
    }
    // The region keeps the separator's first blank and the city its last one;
    // trimming drops both.
    return {std::string(trimBlanks(cell.substr(0, at + 1))),
            std::string(trimBlanks(cell.substr(at + 2)))};
}

} // namespace quillmoor
