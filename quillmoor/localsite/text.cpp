/*
 * Turns raw request text into names and values, and turns values back into markup, numbers and
 * slugs. A form body runs through parseFormBody, where decodeComponent undoes the escapes of each
 * part and passes the bytes to validUtf8; a Cookie header is split and trimmed but not decoded. On
 * the way out, escapeText and escapeAttribute share one replacement loop and differ in their
 * table. No function keeps state, so calls may come in any order. Results are copies, except that
 * findField points into the list it was given.
 */
#include "text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace quillmoor::localsite {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Negative for anything but a hex digit, so callers test for >= 0 before using the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string decodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Tested on the raw text, so an escaped plus stays a plus: "a+b%2Bc" becomes "a b+c".
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The two digits are then skipped, so a
            // decoded '%' never starts another escape: "%2541" ends as "%41".
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    // Checked only once everything is decoded, because one character may span several escapes:
    // "%C3%A9" is a single two-byte letter.
    return validUtf8(out);
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Reads the first byte unasked, so the text must not be empty; validUtf8's loop condition sees
    // to that.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range allowed for the second byte. Some lead bytes narrow it below; later bytes always
    // have the full 0x80 to 0xBF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        // A continuation byte on its own, or a lead byte that no well-formed sequence starts with,
        // such as 0xC0 or 0xF5.
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the text counts as
    // malformed.
    if (text.size() < length)
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

struct Reference {
    char character;
    std::string_view replacement;
};

constexpr std::array<Reference, 3> kTextReferences = {
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}}};

constexpr std::array<Reference, 8> kAttributeReferences = {{{'&', "&amp;"},
                                                            {'<', "&lt;"},
                                                            {'>', "&gt;"},
                                                            {'"', "&quot;"},
                                                            {'\'', "&#39;"},
                                                            {'\t', "&#9;"},
                                                            {'\n', "&#10;"},
                                                            {'\r', "&#13;"}}};

// One pass over the source, so the '&' of an inserted reference is not escaped again: "<&" becomes
// "&lt;&amp;".
template <std::size_t N>
std::string replaceCharacters(std::string_view text, const std::array<Reference, N>& references) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto found = std::find_if(references.begin(), references.end(),
                                        [c](const Reference& r) { return r.character == c; });
        if (found == references.end())
            out += c;
        else
            out += found->replacement;
    }
    return out;
}

} // namespace

const std::string* findField(const FormFields& fields, std::string_view name) {
    for (const auto& field : fields)
        if (field.name == name)
            return &field.value;
    return nullptr;
}

std::string valueOrBlank(const FormFields& fields, std::string_view name) {
    const std::string* value = findField(fields, name);
    return value == nullptr ? std::string{} : *value;
}

FormFields parseFormBody(std::string_view body) {
    FormFields fields;
    while (!body.empty()) {
        const std::size_t end = body.find('&');
        const std::string_view pair = body.substr(0, end);
        // Without another '&' the pair was the rest of the body, and emptying it ends the loop.
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        const std::size_t equals = pair.find('=');
        std::string name = decodeComponent(pair.substr(0, equals));
        // Judged after decoding. In "a=1&&=x&b" the empty pair and "=x" are dropped, leaving a
        // with "1" and b with empty text.
        if (name.empty())
            continue;
        std::string value = equals == std::string_view::npos
                                ? std::string{}
                                : decodeComponent(pair.substr(equals + 1));
        fields.push_back({std::move(name), std::move(value)});
    }
    return fields;
}

FormFields parseCookieHeader(std::string_view header) {
    FormFields cookies;
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        const std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        const std::size_t equals = pair.find('=');
        // The header has already moved past this pair, so skipping it cannot stall the loop.
        if (equals == std::string_view::npos)
            continue;
        std::string name = trim(pair.substr(0, equals));
        if (!name.empty())
            cookies.push_back({std::move(name), trim(pair.substr(equals + 1))});
    }
    return cookies;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is given up, so a good character right after a broken start survives:
            // the bytes E2 82 41 become two replacement characters and then "A".
            text.remove_prefix(1);
        } else {
            out += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return out;
}

std::string escapeText(std::string_view text) {
    return replaceCharacters(text, kTextReferences);
}

std::string escapeAttribute(std::string_view text) {
    return replaceCharacters(text, kAttributeReferences);
}

std::string slugOf(std::string_view text) {
    std::string out;
    bool pendingDash = false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (letter || upper) {
            // A dash is written only when a further letter or digit follows, so runs collapse and
            // neither end gets one: " Tools -- 2nd hand!" becomes "tools-2nd-hand".
            if (pendingDash && !out.empty())
                out += '-';
            pendingDash = false;
            out += upper ? static_cast<char>(c - 'A' + 'a') : c;
        } else {
            pendingDash = true;
        }
    }
    return out;
}

std::string groupedDigits(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits still to come fill whole groups: of the seven in
        // 4194304, before index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::optional<std::uint64_t> writtenNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    // Writing the number back and comparing catches what from_chars accepts: "007" parses as 7 but
    // is not "7". Empty text, signs and values beyond 64 bits already fail the parse.
    if (parsed.ec != std::errc{} || parsed.ptr != end || std::to_string(value) != text)
        return std::nullopt;
    return value;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool looksLikeEmail(std::string_view text) {
    const std::size_t at = text.rfind('@');
    if (text.size() > 254 || at == std::string_view::npos || at == 0 || at + 1 == text.size())
        return false;
    // The cast keeps bytes from 0x80 up out of this test where char is signed; otherwise they
    // would be negative and count as blanks.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;
    return true;
}

} // namespace quillmoor::localsite
