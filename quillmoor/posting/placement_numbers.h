#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quillmoor {

// What Start Placement reads from the data tab, each as its leading number
// made whole (half to even).
struct PlacementNumbers {
    std::int16_t startRow = 0;
    std::int16_t sheet = 0;
    std::int16_t cityColumn = 0;
    std::int16_t mailColumn = 0;
};

struct PlacementTexts {
    std::string startRow;
    std::string sheet;
    std::string cityColumn;
    std::string mailColumn;
};

// A start row that reads 0 means: do nothing, say nothing.
struct NoPlacement {};

// A number that does not fit 16 bits, named by its field caption.
struct PlacementError {
    std::string message;
};

using PlacementReading = std::variant<PlacementNumbers, NoPlacement, PlacementError>;

PlacementReading readPlacementNumbers(const PlacementTexts& texts);

} // namespace quillmoor
