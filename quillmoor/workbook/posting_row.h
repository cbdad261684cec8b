#pragma once

#include "row_ad.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// One workbook row as a posting uses it, read once: every cell it may need,
// what they say of the place, the address and the account, and the row's ad.
struct PostingRow {
    std::int16_t number = 0;
    std::string cityCell = {}; // as it stands, for quoting
    std::string region = {};
    std::string city = {};
    std::string email = {};   // blanks around it trimmed
    std::string account = {}; // the Account column's, blanks around it trimmed
    // Column 1 first, up to the last column a posting of this workbook reads.
    std::vector<std::string> cells = {};
    // The row's own ad, and what stands in its way.
    RowAd ad = {};
    std::vector<RowProblem> adProblems = {};

    // A cell's text; nothing for a column past the cells read.
    std::optional<std::string> cell(std::int16_t column) const {
        if (column < 1 || static_cast<std::size_t>(column) > cells.size())
            return std::nullopt;
        return cells[static_cast<std::size_t>(column) - 1];
    }
};

} // namespace quillmoor
