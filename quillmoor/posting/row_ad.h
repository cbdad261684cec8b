#pragma once

#include "ad_columns.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// The six texts of an ad.
struct AdTexts {
    std::string title = {};
    std::string price = {};
    std::string text = {};
    std::string location = {};
    std::string category = {};
    std::string subCategory = {};
};

// The ad typed once (the data tab, or --ad): what a row's empty cell falls back to.
struct AdDefaults : AdTexts {
    bool locationIsCity = false; // "Use City As Location"
};

// One row's own ad, every placeholder filled and every picture checked.
struct RowAd : AdTexts {
    std::vector<std::string> pictures = {}; // absolute paths, in the cell's order
};

// What stands in the way of a row's ad.
struct RowProblem {
    AdField field = AdField::Title;
    std::int16_t column = 0; // where the value came from; 0: the data tab
    std::string what = {};
};

// A row's cell text by column, counted from 1; nothing when the sheet has no
// such cell.
using RowCells = std::function<std::optional<std::string>(std::int16_t column)>;

struct RowAdReading {
    RowAd ad = {};
    AdColumns from = {}; // the column each field came from; 0: the data tab
    std::vector<RowProblem> problems = {};
};

// The row's ad: each field from its column where the row's cell holds
// something, else from the data tab; {City}, {Region} and column
// placeholders filled in the title, the text and the location; the pictures
// cell's files resolved from `workbookFolder` and checked.
RowAdReading readRowAd(const AdDefaults& defaults, const AdColumns& columns,
                       const std::string& region, const std::string& city, const RowCells& cells,
                       const std::string& workbookFolder);

// "the placeholder ... names nothing" as a reason for the row: the first
// problem, where it came from, and how many more there are.
std::string problemReason(const std::vector<RowProblem>& problems);

// "column C (Title)" or "Title (data tab)".
std::string problemPlace(const RowProblem& problem);
// "column C (Title)", for any column and what it holds.
std::string columnPlace(std::int16_t column, std::string_view what);

} // namespace quillmoor
