#pragma once

#include "row_ad.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// Where a workbook's rows and their ads are.
struct CheckLayout {
    std::int16_t firstRow = 1;
    std::int16_t cityColumn = 1;
    std::int16_t mailColumn = 2;
    AdColumns adColumns = {};
    std::string workbookFolder = {};
};

// A cell's displayed text; nothing when the sheet has no such cell.
using SheetCells = std::function<std::optional<std::string>(std::int16_t row, std::int16_t column)>;

struct CheckProblem {
    std::int16_t row = 0;
    std::string place = {}; // "column C (Title)", "Title (data tab)"
    std::string what = {};
};

// "row 4, column C (Title): ..."
std::string checkLine(const CheckProblem& problem);

// The rows gone through, from the first on, and what was wrong with them.
struct CheckReport {
    std::int16_t firstRow = 1;
    int rows = 0;
    std::vector<CheckProblem> problems = {};
};

// What a batch would meet, found without the site: from the first row to the
// last before a row with an empty city cell, each row's city cell reads
// "Region > City", an e-mail address is there, every placeholder resolves,
// every picture is there and is a picture, and the category and sub-category
// are the site's.
CheckReport checkRows(const CheckLayout& layout, const AdDefaults& defaults,
                      const SheetCells& cells);

// "3 rows checked, no problems found", "2 rows checked, 3 problems found", or
// for no row "0 rows checked: the city cell of row 2 is empty": a check that
// went through nothing must not read as a clean one.
std::string checkSummary(const CheckReport& report);

} // namespace quillmoor
