#pragma once

#include "ad_columns.h"
#include "posting_row.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// A value of the row recorded, and the placeholder that says it in a flow.
struct RowValue {
    std::string placeholder; // "{Title}", "{ZIP}", "{City}"
    std::string value;       // what the placeholder stands for in this row
    std::string where;       // "column C (Title)", for the notes
};

// How the recorded row's columns are laid out.
struct RowLayout {
    std::vector<std::string> headings; // column A first
    AdColumns adColumns = {};
    std::int16_t cityColumn = 0;
    std::int16_t mailColumn = 0;
};

// The values of `row` a typed value may be, in the order they win: the
// cells in column order (the city cell as {Region} and {City}, the e-mail
// cell as {E-mail}, an ad field's column as its field, any other as its
// heading, or its letters without one), then the ad's fields that no column
// gives. The pictures, the status and the account are none.
std::vector<RowValue> rowValues(const PostingRow& row, const RowLayout& layout);

// What a recorded value is written as: the placeholder of the first row value
// it equals (ignoring case, blanks and line breaks at the ends, and a number
// written otherwise), with a note naming any other that holds it too; or
// itself, with a note that no cell holds it.
struct RecordedValue {
    std::string text; // a text with placeholders: a literal's braces doubled
    std::string note = {};
    bool literal = false;
};
RecordedValue recordedValue(std::string_view typed, const std::vector<RowValue>& values,
                            std::int16_t row);

} // namespace quillmoor
