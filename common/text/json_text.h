#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace text {

// A JSON string literal, quotes included. Bytes that are not well-formed
// UTF-8 become U+FFFD, so every line written parses again.
std::string jsonString(std::string_view utf8);

// "2026-12-14T20:04:32Z": UTC to the second, as our JSON lines carry times.
std::string utcTimestamp(std::chrono::system_clock::time_point when);
// The time such a text names; nothing for any other text.
std::optional<std::chrono::system_clock::time_point> readUtcTimestamp(std::string_view text);

// One line of a JSON-lines file holding a flat object of string and integer
// values, as our records are written. Anything else, a torn line included,
// gives nothing.
using JsonValue = std::variant<std::string, std::int64_t>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;
std::optional<JsonObject> parseFlatJsonObject(std::string_view line);

} // namespace text
