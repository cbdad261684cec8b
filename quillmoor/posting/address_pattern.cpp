#include "address_pattern.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quillmoor {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The parts of `text` between `separator`s, the empty ones kept.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Appends `part` to a pattern, a `*` only where the pattern does not end in one.
void append(std::string& pattern, std::string_view part) {
    if (part == "*" && pattern.ends_with('*'))
        return;
    pattern += part;
}

} // namespace

bool changesBetweenVisits(std::string_view part) {
    std::size_t digits = 0;
    std::size_t letters = 0;
    std::size_t longestDigits = 0;
    std::size_t run = 0;
    for (const char c : part) {
        if (isDigit(c)) {
            ++digits;
            longestDigits = std::max(longestDigits, ++run);
        } else {
            run = 0;
            letters += isLetter(c) ? 1 : 0;
        }
    }
    // A number of five digits or more; a token mixing letters and digits.
    return longestDigits >= 5 || (part.size() >= 12 && digits >= 2 && letters >= 2) ||
           (part.size() >= 24 && digits + letters + 4 >= part.size());
}

std::string addressPattern(std::string_view address) {
    address = address.substr(0, address.find('#'));
    const std::size_t queryAt = address.find('?');
    std::string_view path = address.substr(0, queryAt);
    const std::string_view query =
        queryAt == std::string_view::npos ? std::string_view() : address.substr(queryAt + 1);
    // The scheme and the host are the site's: another port, the same page.
    if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const std::size_t slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    // Fixed segments after the last changing one stay; that one, and all
    // before it, is the leading star's.
    const std::vector<std::string_view> segments = split(path, '/');
    std::size_t first = 1;
    for (std::size_t i = 1; i < segments.size(); ++i)
        if (changesBetweenVisits(segments[i]))
            first = i + 1;
    std::string pattern = "*";
    for (std::size_t i = first; i < segments.size(); ++i)
        pattern += "/" + std::string(segments[i]);
    if (query.empty())
        return pattern;
    // The keys that name the step stay with their values; the rest are stars.
    std::string kept;
    for (const std::string_view parameter : split(query, '&')) {
        const std::size_t equals = parameter.find('=');
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : parameter.substr(equals + 1);
        const bool names = equals != std::string_view::npos && !value.empty() &&
                           value.size() <= 24 &&
                           std::all_of(value.begin(), value.end(),
                                       [](char c) { return isLetter(c) || c == '-' || c == '_'; });
        if (names) {
            append(kept, kept.empty() || kept.ends_with('*') ? "" : "&");
            append(kept, parameter);
        } else {
            append(kept, "*");
        }
    }
    if (kept == "*")
        return pattern + "*";
    return pattern + "?" + kept;
}

std::string postingIdOf(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(std::min(address.find('/', scheme + 3), address.size()));
    while (address.ends_with('/'))
        address.remove_suffix(1);
    std::string_view last = address.substr(address.rfind('/') + 1);
    if (last.ends_with(".html"))
        last.remove_suffix(5);
    return std::string(last);
}

std::string manageAddress(std::string_view pattern, std::string_view id,
                          std::string_view homePage) {
    std::string address(pattern);
    const std::string_view placeholder = "{Posting ID}";
    for (std::size_t at = address.find(placeholder); at != std::string::npos;
         at = address.find(placeholder, at + id.size()))
        address.replace(at, placeholder.size(), id);
    if (address.find("://") != std::string::npos)
        return address;
    // Relative: from the home page's site, or below its folder.
    std::string_view base = homePage.substr(0, homePage.find_first_of("?#"));
    const std::size_t scheme = base.find("://");
    if (address.starts_with('/')) {
        const std::size_t host = scheme == std::string_view::npos
                                     ? 0
                                     : std::min(base.find('/', scheme + 3), base.size());
        return std::string(base.substr(0, host)) + address;
    }
    return std::string(base.substr(0, base.rfind('/') + 1)) + address;
}

} // namespace quillmoor
