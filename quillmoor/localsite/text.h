#pragma once

#include "text/json_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

struct FormField {
    std::string name;
    std::string value;
    bool operator==(const FormField&) const = default;
};
using FormFields = std::vector<FormField>;

// The value of the first field called `name`, or nullptr.
const std::string* findField(const FormFields& fields, std::string_view name);
// The value of the first field called `name`, or empty text.
std::string valueOrBlank(const FormFields& fields, std::string_view name);

// Decodes an application/x-www-form-urlencoded body in the order received.
// Stray '%' signs are kept as they are, pairs without a name are dropped and
// every name and value is made valid UTF-8, so nothing later can trip on them.
FormFields parseFormBody(std::string_view body);

// The name=value pairs of a Cookie header, blanks around each trimmed; pairs
// without a name or without '=' are dropped.
FormFields parseCookieHeader(std::string_view header);

// Replaces every byte sequence that is not well-formed UTF-8 with U+FFFD.
std::string validUtf8(std::string_view text);

// Text between tags: escapes what a browser escapes when it serialises a text
// node, so the markup equals the link's inner HTML as the browser reports it.
std::string escapeText(std::string_view text);

// A double-quoted attribute value or textarea content. Line breaks and tabs
// become character references so form values survive the round trip exactly.
std::string escapeAttribute(std::string_view text);

using text::jsonString;

// Lower-case words joined by '-': "baby & kid stuff" -> "baby-kid-stuff".
std::string slugOf(std::string_view text);

std::string upperAscii(std::string_view text);

// Digits in groups of three: 4194304 -> "4,194,304".
std::string groupedDigits(std::uint64_t number);

// A number as the site writes one: decimal digits without a leading zero
// and nothing else around them; nothing for any other text.
std::optional<std::uint64_t> writtenNumber(std::string_view text);

// Without the spaces, tabs and line breaks at either end.
std::string trim(std::string_view text);

// Something@something, with no blanks or control characters: the shape the
// site asks of an email address, nothing more.
bool looksLikeEmail(std::string_view text);

} // namespace quillmoor::localsite
