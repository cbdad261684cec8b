#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quillmoor {

// What the placeholders of one row stand for.
struct PlaceholderValues {
    std::string city;
    std::string region;
    // The displayed text of the row's cell in a column counted from 1;
    // nothing when the sheet has no such cell.
    std::function<std::optional<std::string>(std::int16_t column)> cell;
};

// Why a text could not be built; the reason quotes what stood in the way.
struct PlaceholderError {
    std::string reason;
};

// Walks `text`: runs of literal text go to `literal` ({{ and }} as single
// braces), each placeholder's name to `placeholder`, whose error ends the
// walk. A placeholder left open, or a lone closing brace, is an error too.
std::optional<PlaceholderError> splitPlaceholders(
    std::string_view text, const std::function<void(std::string_view)>& literal,
    const std::function<std::optional<PlaceholderError>(std::string_view name)>& placeholder);

// `text` as it is in a text with placeholders: its braces doubled.
std::string placeholderLiteral(std::string_view text);

// `text` with {City} and {Region} replaced by the row's city and region,
// {A}, {B}, ... {AA} ... by the text of the row's cell in that column, and
// {{ and }} by single braces. A placeholder that names nothing, one left
// open, or a lone closing brace is an error: a text is built whole or not at all.
std::variant<std::string, PlaceholderError> fillPlaceholders(std::string_view text,
                                                             const PlaceholderValues& values);

} // namespace quillmoor
