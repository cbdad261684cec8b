#pragma once

#include <string>
#include <string_view>

namespace quillmoor {

// A city cell names a region and a city joined by " > ": "Texas > Austin".
struct RegionAndCity {
    std::string region;
    std::string city;
};

// Splits at the first " > ". Both parts lose their leading and trailing
// blanks; with no separator the region is empty and the city is the text from
// its second character on.
RegionAndCity splitCityCell(std::string_view cell);

} // namespace quillmoor
