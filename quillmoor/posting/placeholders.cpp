/*
 * Fills texts that hold placeholders in braces, such as {City} or a column's letters.
 * `splitPlaceholders` does the parsing and hands literal pieces and names, in order, to two
 * callbacks; `fillPlaceholders` supplies callbacks that append to one string. `placeholderLiteral`
 * is the reverse step, doubling braces so that a text passes through the parser unchanged.
 */
#include "placeholders.h"

#include "ad_columns.h"
#include "page_text.h"

namespace quillmoor {

// Stops at the first error, when the callbacks may already have received earlier parts, so a
// caller has to discard what it gathered. In "{{{A}}}" the first pair gives a literal "{", then
// comes the placeholder A, and the last pair gives "}".
std::optional<PlaceholderError> splitPlaceholders(
    std::string_view text, const std::function<void(std::string_view)>& literal,
    const std::function<std::optional<PlaceholderError>(std::string_view name)>& placeholder) {
    std::size_t plain = 0; // where the literal text not yet handed on starts
    const auto flush = [&](std::size_t end) {
        if (end > plain)
            literal(text.substr(plain, end - plain));
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '{' && c != '}')
            continue;
        const bool doubled = at + 1 < text.size() && text[at + 1] == c;
        if (doubled) {
            flush(at + 1); // the first brace stands for itself
            // Skips the second brace, which would otherwise be handed on as text or read as the
            // start of a placeholder.
            plain = at + 2;
            ++at;
            continue;
        }
        if (c == '}')
            return PlaceholderError{"a lone \"}\" (write \"}}\" for a brace) in " + inQuotes(text)};
        const std::size_t close = text.find('}', at);
        // An opening brace before the closing one means the first was left open, as in "{A {B}".
        // With no further "{" the position is `npos`, the largest value, and the test does not
        // hold.
        const std::size_t nextOpen = text.find('{', at + 1);
        if (close == std::string_view::npos || nextOpen < close)
            return PlaceholderError{"the placeholder " + inQuotes(text.substr(at, 12)) +
                                    " is not closed with \"}\""};
        flush(at);
        if (auto error = placeholder(text.substr(at + 1, close - at - 1)))
            return error;
        plain = close + 1;
        at = close;
    }
    flush(text.size());
    return std::nullopt;
}

std::string placeholderLiteral(std::string_view text) {
    std::string literal;
    for (const char c : text) {
        literal += c;
        if (c == '{' || c == '}')
            literal += c;
    }
    return literal;
}

// Values are appended after parsing, so braces inside a cell stay plain text. On an error the
// partly filled text is dropped.
std::variant<std::string, PlaceholderError> fillPlaceholders(std::string_view text,
                                                             const PlaceholderValues& values) {
    std::string filled;
    filled.reserve(text.size());
    const auto literal = [&filled](std::string_view part) { filled += part; };
    const auto placeholder = [&](std::string_view name) -> std::optional<PlaceholderError> {
        const std::string shown = "{" + std::string(name) + "}";
        // The two fixed names are tested before column letters, so they take precedence.
        if (equalIgnoringAsciiCase(name, "City")) {
            filled += values.city;
        } else if (equalIgnoringAsciiCase(name, "Region")) {
            filled += values.region;
        } else if (const auto column = columnFromLetters(name)) {
            // Without a cell lookup, a column counts as one the sheet lacks.
            const auto cell = values.cell ? values.cell(*column) : std::nullopt;
            if (!cell)
                return PlaceholderError{"the placeholder " + inQuotes(shown) +
                                        " names a column the sheet does not have"};
            filled += *cell;
        } else {
            return PlaceholderError{"the placeholder " + inQuotes(shown) +
                                    " names nothing (use {City}, {Region} or a column's "
                                    "letters such as {C})"};
        }
        return std::nullopt;
    };
    if (auto error = splitPlaceholders(text, literal, placeholder))
        return *error;
    return filled;
}

} // namespace quillmoor
