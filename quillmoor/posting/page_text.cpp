/*
 * Small text helpers for comparing, trimming, shortening and decoding what comes from pages and
 * cells. They keep no state and work on bytes taken as UTF-8, so the ASCII case helpers leave
 * other letters alone. The trimming functions return views into the caller's text, which must
 * outlive them; the functions that alter text return new strings.
 */
#include "page_text.h"

#include "text/utf_convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace quillmoor {
namespace {

// The named references a page's inner markup carries in practice: those a
// browser writes when it serializes text, and a few common in hand-written pages.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kNamedReferences = {{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", "\u00A0"},
    {"copy", "\u00A9"},
    {"reg", "\u00AE"},
    {"ndash", "\u2013"},
}};

// The character a numeric reference's digits name, when it is one text may hold.
bool numericCharacter(std::string_view digits, std::string& out) {
    // The text after "#" is decimal unless it starts with x: "233" and "xE9" both give code 233.
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t code = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
    // The whole text must be digits, so "12a" fails although its start parses, and a number too
    // large for 32 bits fails through `error`. Zero, surrogates (D800 to DFFF) and codes above
    // 10FFFF are refused; `out` is then untouched, which lets the caller copy the reference as it
    // stands.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    text::appendUtf8(out, code);
    return true;
}

} // namespace

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // Cannot fail, as a character other than a blank was found above.
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string cutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    std::size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts it. "aé" is three bytes; with limit 2 the cut falls on the last one, moves back to 1
    // and gives "a...". The dots come on top of the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 character
    return std::string(text.substr(0, cut)) + "...";
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string_view trimWhitespace(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return lower;
}

std::string reportedValue(std::string_view text) {
    std::string line(text);
    // Each break or tab becomes one space, so the length in bytes stays the same for the cut.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return cutAtCharacter(line, 40);
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // The sizes are compared first because `std::equal` gets no end for `b` and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Goes through the markup once and does not read its own output again: "&amp;lt;" gives "&lt;",
// not "<".
std::string decodeCharacterReferences(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    while (!markup.empty()) {
        const auto amp = markup.find('&');
        out += markup.substr(0, amp);
        if (amp == std::string_view::npos)
            break;
        markup.remove_prefix(amp);
        // Counted from the "&" at position 0, so at most nine characters may stand before the
        // semicolon. That is just enough for the highest code, "&#1114111;" or "&#x10FFFF;".
        const auto semicolon = markup.find(';');
        // References are short: a ';' far away closes something else.
        const std::string_view name = semicolon == std::string_view::npos || semicolon > 10
                                          ? std::string_view()
                                          : markup.substr(1, semicolon - 1);
        bool decoded = false;
        if (!name.empty() && name[0] == '#') {
            decoded = numericCharacter(name.substr(1), out);
        } else {
            for (const auto& [known, character] : kNamedReferences)
                if (name == known) {
                    out += character;
                    decoded = true;
                }
        }
        if (decoded) {
            markup.remove_prefix(semicolon + 1);
        } else {
            // Only the "&" is consumed, so a reference starting right after it is still decoded:
            // "&&amp;" gives "&&".
            out += '&';
            markup.remove_prefix(1);
        }
    }
    return out;
}

} // namespace quillmoor
