/*
 * Writes JSON string literals and UTC timestamps, and reads back a flat object of strings and
 * integers from one line. parseFlatJsonObject drives a Reader, which holds a view of the line and
 * shortens it from the front as it accepts each piece; a missing piece ends the whole parse, so
 * nothing is ever put back. Writer and reader share kShortEscapes, searched by character in one
 * direction and by escape letter in the other, which keeps the two in step.
 */
#include "json_text.h"

#include "utf_convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace text {
namespace {

constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// The two-character escapes JSON has, by the character they stand for.
constexpr std::array<std::pair<char, char>, 7> kShortEscapes = {{
    {'"', '"'},
    {'\\', '\\'},
    {'\b', 'b'},
    {'\f', 'f'},
    {'\n', 'n'},
    {'\r', 'r'},
    {'\t', 't'},
}};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // A line feed is not skipped, so a line passed with its "\n" still attached is refused, while
    // the "\r" left over from a CR LF is accepted.
    void skipBlanks() {
        while (!text_.empty() && (text_[0] == ' ' || text_[0] == '\t' || text_[0] == '\r'))
            text_.remove_prefix(1);
    }
    bool take(char c) {
        skipBlanks();
        if (text_.empty() || text_[0] != c)
            return false;
        text_.remove_prefix(1);
        return true;
    }
    bool atEnd() {
        skipBlanks();
        return text_.empty();
    }
    std::optional<std::string> string() {
        if (!take('"'))
            return std::nullopt;
        std::u16string units;
        std::string out;
        while (!text_.empty()) {
            const char c = text_[0];
            text_.remove_prefix(1);
            if (c == '"')
                return out + toUtf8(units);
            // Compared as unsigned: where char is signed, the bytes of non-ASCII UTF-8 are
            // negative and would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                out += toUtf8(units);
                units.clear();
                out += c;
                continue;
            }
            if (text_.empty())
                return std::nullopt;
            const char escape = text_[0];
            text_.remove_prefix(1);
            if (escape == 'u') {
                // \uXXXX units are gathered, so a surrogate pair becomes one character.
                unsigned value = 0;
                // All four characters must be hex digits. With `12"}` left, the size test passes,
                // but from_chars stops at the quote after two digits and the pointer test refuses
                // it.
                if (text_.size() < 4 ||
                    std::from_chars(text_.data(), text_.data() + 4, value, 16).ptr !=
                        text_.data() + 4)
                    return std::nullopt;
                text_.remove_prefix(4);
                units += static_cast<char16_t>(value);
                continue;
            }
            out += toUtf8(units);
            units.clear();
            // Has no row in kShortEscapes because jsonString writes a slash unescaped; the escaped
            // form is only read.
            if (escape == '/') {
                out += '/';
                continue;
            }
            const auto* known =
                std::find_if(kShortEscapes.begin(), kShortEscapes.end(),
                             [escape](const auto& entry) { return entry.second == escape; });
            if (known == kShortEscapes.end())
                return std::nullopt;
            out += known->first;
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> integer() {
        skipBlanks();
        std::int64_t value = 0;
        // A number beyond 64 bits sets `error`. From 1.5 this takes the 1 and leaves ".5", which
        // parseFlatJsonObject refuses for want of a comma or brace.
        const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
        if (error != std::errc() || end == text_.data())
            return std::nullopt;
        text_.remove_prefix(static_cast<std::size_t>(end - text_.data()));
        return value;
    }
    bool nextIs(char c) {
        skipBlanks();
        return !text_.empty() && text_[0] == c;
    }

private:
    std::string_view text_;
};

} // namespace

std::string jsonString(std::string_view utf8) {
    // The trip through UTF-16 and back is what turns malformed bytes into U+FFFD.
    const std::string valid = toUtf8(toUtf16(utf8));
    std::string out = "\"";
    for (const char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        const auto* escape = std::find_if(kShortEscapes.begin(), kShortEscapes.end(),
                                          [c](const auto& entry) { return entry.first == c; });
        if (escape != kShortEscapes.end()) {
            out += '\\';
            out += escape->second;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string utcTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past before 1970 too, where a cast would round towards zero: half a
    // second before the epoch gives 23:59:59 of the day before.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss time(seconds - day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return buffer;
}

std::optional<JsonObject> parseFlatJsonObject(std::string_view line) {
    Reader reader(line);
    JsonObject object;
    if (!reader.take('{'))
        return std::nullopt;
    if (reader.take('}'))
        return reader.atEnd() ? std::optional(object) : std::nullopt;
    // A comma commits to another key, so {"a":1,} fails in string() at the brace.
    do {
        auto key = reader.string();
        if (!key || !reader.take(':'))
            return std::nullopt;
        JsonValue value;
        if (reader.nextIs('"')) {
            auto text = reader.string();
            if (!text)
                return std::nullopt;
            value = std::move(*text);
        } else {
            auto number = reader.integer();
            if (!number)
                return std::nullopt;
            value = *number;
        }
        // A repeated key keeps its last value.
        object.insert_or_assign(std::move(*key), std::move(value));
    } while (reader.take(','));
    if (!reader.take('}') || !reader.atEnd())
        return std::nullopt;
    return object;
}

} // namespace text
