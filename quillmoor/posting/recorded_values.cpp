#include "recorded_values.h"

#include "leading_number.h"
#include "page_text.h"
#include "placeholders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace quillmoor {
namespace {

// The ad's fields as a flow names them, with what the row's ad holds.
struct AdFieldValue {
    AdField field;
    const char* placeholder;
    std::string RowAd::*text;
};

constexpr AdFieldValue kAdFields[] = {
    {AdField::Title, "{Title}", &RowAd::title},
    {AdField::Price, "{Price}", &RowAd::price},
    {AdField::Text, "{Text}", &RowAd::text},
    {AdField::Location, "{Location}", &RowAd::location},
    {AdField::Category, "{Category}", &RowAd::category},
    {AdField::SubCategory, "{Sub Category}", &RowAd::subCategory},
};

// The columns whose cells say nothing a page is given as typed.
constexpr AdField kNotTyped[] = {AdField::Pictures, AdField::Status};
constexpr const char* kAccountHeading = "Account";

// A value as compared: blanks and line breaks trimmed at the ends, line
// breaks as "\n", letters in lower case.
std::string comparable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return std::string(trimWhitespace(out));
}

// The number a text is, when it is nothing but one.
std::optional<double> plainNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    double number = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (read.ec != std::errc{} || read.ptr != text.data() + text.size())
        return std::nullopt;
    return number;
}

bool same(std::string_view typed, std::string_view value) {
    const std::string a = comparable(typed);
    const std::string b = comparable(value);
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    const auto x = plainNumber(a);
    const auto y = plainNumber(b);
    return x && y && *x == *y;
}

std::string headingAt(const RowLayout& layout, std::int16_t column) {
    const auto index = static_cast<std::size_t>(column - 1);
    return index < layout.headings.size() ? std::string(trimBlanks(layout.headings[index]))
                                          : std::string();
}

const AdFieldValue* fieldOfColumn(const RowLayout& layout, std::int16_t column) {
    for (const AdFieldValue& field : kAdFields)
        if (layout.adColumns.of(field.field) == column)
            return &field;
    return nullptr;
}

std::string adValue(const PostingRow& row, const AdFieldValue& field) {
    if (field.field == AdField::Price)
        return formatPlainNumber(readLeadingNumber(row.ad.price));
    return row.ad.*field.text;
}

// A cell as the row's own placeholders fill it; as it stands when they cannot.
std::string filled(const PostingRow& row, const std::string& cell) {
    const PlaceholderValues values{
        .city = row.city, .region = row.region, .cell = [&row](std::int16_t column) {
            return row.cell(column);
        }};
    auto result = fillPlaceholders(cell, values);
    if (auto* text = std::get_if<std::string>(&result))
        return std::move(*text);
    return cell;
}

} // namespace

std::vector<RowValue> rowValues(const PostingRow& row, const RowLayout& layout) {
    std::vector<RowValue> values;
    std::vector<const AdFieldValue*> given;
    const auto columns =
        static_cast<std::int16_t>(std::max(row.cells.size(), layout.headings.size()));
    for (std::int16_t column = 1; column <= columns; ++column) {
        const std::string heading = headingAt(layout, column);
        const std::string where =
            columnPlace(column, heading.empty() ? columnLetters(column) : heading);
        if (column == layout.cityColumn) {
            values.push_back({"{Region}", row.region, where});
            values.push_back({"{City}", row.city, where});
        } else if (column == layout.mailColumn) {
            values.push_back({"{E-mail}", row.email, where});
        } else if (const AdFieldValue* field = fieldOfColumn(layout, column)) {
            values.push_back({field->placeholder, adValue(row, *field), where});
            given.push_back(field);
        } else if (std::any_of(std::begin(kNotTyped), std::end(kNotTyped),
                               [&](AdField f) { return layout.adColumns.of(f) == column; }) ||
                   equalIgnoringAsciiCase(heading, kAccountHeading)) {
            continue;
        } else {
            values.push_back({"{" + (heading.empty() ? columnLetters(column) : heading) + "}",
                              filled(row, row.cell(column).value_or("")), where});
        }
    }
    // The ad's fields from the data tab.
    for (const AdFieldValue& field : kAdFields)
        if (std::find(given.begin(), given.end(), &field) == given.end())
            values.push_back({field.placeholder, adValue(row, field),
                              std::string(field.placeholder) + " (data tab)"});
    return values;
}

RecordedValue recordedValue(std::string_view typed, const std::vector<RowValue>& values,
                            std::int16_t row) {
    std::vector<const RowValue*> holding;
    for (const RowValue& value : values)
        if (same(typed, value.value))
            holding.push_back(&value);
    if (holding.empty()) {
        if (comparable(typed).empty())
            return {placeholderLiteral(typed), {}, true};
        return {placeholderLiteral(typed),
                "typed as is: no cell of row " + std::to_string(row) + " holds " + inQuotes(typed),
                true};
    }
    RecordedValue recorded{holding.front()->placeholder};
    for (std::size_t i = 1; i < holding.size(); ++i)
        recorded.note +=
            (i == 1 ? inQuotes(typed) + " is " + holding.front()->placeholder + " (" +
                          holding.front()->where + "); " + holding[i]->where + " holds it too"
                    : "; so does " + holding[i]->where);
    return recorded;
}

} // namespace quillmoor
