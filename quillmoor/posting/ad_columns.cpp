/*
 * Works out which sheet column supplies each ad field, and converts column numbers to and from
 * letters. Columns found in a headings row are overlaid with explicitly named ones, and the result
 * can be put into words. These steps walk kAdFieldNames, so its order decides the order of the
 * description, and 0 means no column.
 */
#include "ad_columns.h"

#include "page_text.h"

#include <algorithm>
#include <ranges>

namespace quillmoor {

std::string_view headingOf(AdField field) {
    for (const auto& name : kAdFieldNames)
        if (name.field == field)
            return name.heading;
    return {};
}

bool AdColumns::any() const {
    return std::ranges::any_of(columns_, [](std::int16_t column) { return column != 0; });
}

AdColumns columnsFromHeadings(std::span<const std::string> headings) {
    AdColumns found;
    // Column numbers are 16-bit: the cap keeps i + 1 at 32767 or below, so the cast cannot wrap.
    const std::size_t count = std::min<std::size_t>(headings.size(), INT16_MAX);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view heading = trimBlanks(headings[i]);
        for (const auto& name : kAdFieldNames)
            if (found.of(name.field) == 0 && equalIgnoringAsciiCase(heading, name.heading))
                found.set(name.field, static_cast<std::int16_t>(i + 1));
    }
    return found;
}

AdColumns withNamedColumns(AdColumns fromHeadings, const AdColumns& named) {
    for (const auto& name : kAdFieldNames)
        if (named.of(name.field) != 0)
            fromHeadings.set(name.field, named.of(name.field));
    return fromHeadings;
}

std::string describeColumns(const AdColumns& columns) {
    std::string text;
    for (const auto& name : kAdFieldNames) {
        if (columns.of(name.field) == 0)
            continue;
        text += text.empty() ? "per-row columns: " : ", ";
        text += std::string(name.heading) + " (" + columnLetters(columns.of(name.field)) + ")";
    }
    return text.empty() ? "no per-row columns" : text;
}

// Base 26 without a zero digit, hence the - 1. For 28, 27 % 26 = 1 gives 'B', then 27 / 26 = 1
// gives 'A': "AB". Zero or less gives empty text.
std::string columnLetters(std::int16_t column) {
    std::string letters;
    for (int rest = column; rest > 0; rest = (rest - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    return letters;
}

// "AB" is 1 * 26 + 2 = 28. "ZZZ" is 18278, so three letters cannot overflow the int before the
// limit is checked.
std::optional<std::int16_t> columnFromLetters(std::string_view letters) {
    if (letters.empty() || letters.size() > 3)
        return std::nullopt;
    int column = 0;
    for (char c : letters) {
        if (c < 'A' || c > 'Z')
            return std::nullopt;
        column = column * 26 + (c - 'A' + 1);
    }
    if (column > kLastSheetColumn)
        return std::nullopt;
    return static_cast<std::int16_t>(column);
}

} // namespace quillmoor
