#include "city_cell.h"

#include <cstdint>
#include <string_view>

// Both parts are pieces of the cell, never start or end with a blank, and a
// cell without the separator has no region.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view cell(reinterpret_cast<const char*>(data), size);
    const auto parts = quillmoor::splitCityCell(cell);
    for (const std::string& part : {parts.region, parts.city}) {
        if (cell.find(part) == std::string_view::npos)
            __builtin_trap();
        if (!part.empty() && (part.front() == ' ' || part.back() == ' '))
            __builtin_trap();
    }
    if (cell.find(" > ") == std::string_view::npos && !parts.region.empty())
        __builtin_trap();
    return 0;
}
