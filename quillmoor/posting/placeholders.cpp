/*
 * Builds a text in one pass from left to right, copying plain characters and putting the row's
 * values where names stand in braces. Inserted values are not scanned again, so braces inside a
 * cell's text stay as they are. The first error ends the pass, and what was built so far is
 * dropped.
 */
#include "placeholders.h"

#include "ad_columns.h"
#include "page_text.h"

namespace quillmoor {
std::variant<std::string, PlaceholderError> fillPlaceholders(std::string_view text,
                                                             const PlaceholderValues& values) {
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '}') {
            if (at + 1 < text.size() && text[at + 1] == '}') {
                filled += '}';
                ++at;
                continue;
            }
            return PlaceholderError{"a lone \"}\" (write \"}}\" for a brace) in " + inQuotes(text)};
        }
        if (c != '{') {
            filled += c;
            continue;
        }
        // Tested before a name is looked for, so "{{City}}" comes out as "{City}" and is not
        // replaced.
        if (at + 1 < text.size() && text[at + 1] == '{') {
            filled += '{';
            ++at;
            continue;
        }
        const std::size_t close = text.find('}', at);
        const std::size_t nextOpen = text.find('{', at + 1);
        // With no further "{" nextOpen is npos, which is below no close. In "{City {C}" the second
        // brace at 6 comes before the close at 8, so the first counts as open.
        if (close == std::string_view::npos || nextOpen < close)
            return PlaceholderError{"the placeholder " + inQuotes(text.substr(at, 12)) +
                                    " is not closed with \"}\""};
        const std::string_view name = text.substr(at + 1, close - at - 1);
        const std::string_view placeholder = text.substr(at, close - at + 1);
        if (equalIgnoringAsciiCase(name, "City")) {
            filled += values.city;
        } else if (equalIgnoringAsciiCase(name, "Region")) {
            filled += values.region;
        } else if (const auto column = columnFromLetters(name)) {
            // An empty cell function is treated like a column the sheet lacks.
            const auto cell = values.cell ? values.cell(*column) : std::nullopt;
            if (!cell)
                return PlaceholderError{"the placeholder " + inQuotes(placeholder) +
                                        " names a column the sheet does not have"};
            filled += *cell;
        } else {
            return PlaceholderError{"the placeholder " + inQuotes(placeholder) +
                                    " names nothing (use {City}, {Region} or a column's "
                                    "letters such as {C})"};
        }
        at = close;
    }
    return filled;
}

} // namespace quillmoor
