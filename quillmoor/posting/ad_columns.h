#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// The last column a sheet may have (XFD).
inline constexpr std::int16_t kLastSheetColumn = 16384;

// The fields of an ad that a workbook column may give row by row.
enum class AdField { Title, Price, Text, Location, Category, SubCategory, Pictures, Status };

struct AdFieldName {
    AdField field;
    std::string_view heading; // as a column's heading names it (any case)
    std::string_view option;  // the command-line option that names its column
};

inline constexpr AdFieldName kAdFieldNames[] = {
    {AdField::Title, "Title", "--title-column"},
    {AdField::Price, "Price", "--price-column"},
    {AdField::Text, "Text", "--text-column"},
    {AdField::Location, "Location", "--location-column"},
    {AdField::Category, "Category", "--category-column"},
    {AdField::SubCategory, "Sub Category", "--sub-category-column"},
    {AdField::Pictures, "Pictures", "--pictures-column"},
    {AdField::Status, "Status", "--status-column"},
};

std::string_view headingOf(AdField field);

// Which column, counted from 1, gives each field; 0 where none does.
class AdColumns {
public:
    std::int16_t of(AdField field) const { return columns_[index(field)]; }
    void set(AdField field, std::int16_t column) { columns_[index(field)] = column; }
    bool any() const;

    friend bool operator==(const AdColumns&, const AdColumns&) = default;

private:
    static std::size_t index(AdField field) { return static_cast<std::size_t>(field); }
    std::array<std::int16_t, std::size(kAdFieldNames)> columns_{};
};

// The columns a headings row names; `headings[0]` is column A. A heading
// matches a field's name in any case with its surrounding blanks ignored; the
// first column with a heading wins.
AdColumns columnsFromHeadings(std::span<const std::string> headings);

// The columns named on the command line win over the headings'.
AdColumns withNamedColumns(AdColumns fromHeadings, const AdColumns& named);

// "per-row columns: Title (C), Price (D), Pictures (F)"; "no per-row columns"
// when there is none.
std::string describeColumns(const AdColumns& columns);

// "A" for 1, "Z" for 26, "AA" for 27.
std::string columnLetters(std::int16_t column);
// The column that upper-case letters name, when it is within the 16,384 a
// sheet may have.
std::optional<std::int16_t> columnFromLetters(std::string_view letters);

} // namespace quillmoor
