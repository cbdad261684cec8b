#include "element_selector.h"

#include "document.h"
#include "page_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quillmoor {
namespace {

using Match = AttributeTest::Match;

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// The name starting `text`, which it shortens by it.
std::string_view takeName(std::string_view& text) {
    const auto end = std::find_if_not(text.begin(), text.end(), isNameCharacter);
    const std::string_view name = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    text.remove_prefix(name.size());
    return name;
}

bool hasWord(std::string_view words, std::string_view wanted) {
    while (!words.empty()) {
        const std::size_t start = words.find_first_not_of(" \t\n\f\r");
        if (start == std::string_view::npos)
            return false;
        words.remove_prefix(start);
        const std::size_t end = std::min(words.find_first_of(" \t\n\f\r"), words.size());
        if (words.substr(0, end) == wanted)
            return true;
        words.remove_prefix(end);
    }
    return false;
}

// The operators of a bracket, longest first so that "*=" is not read as "=".
constexpr std::array<std::pair<std::string_view, Match>, 4> kOperators{{
    {"*=", Match::Contains},
    {"^=", Match::StartsWith},
    {"$=", Match::EndsWith},
    {"=", Match::Equals},
}};

// `[attribute]` or `[attribute OP value]` after its `[`, at the start of
// `text`, which it shortens by it. A quoted value may hold anything but its quote.
std::optional<AttributeTest> takeBracket(std::string_view& text) {
    AttributeTest test{.attribute = lowerAscii(takeName(text))};
    if (test.attribute.empty() || text.empty())
        return std::nullopt;
    if (text.front() == ']') {
        text.remove_prefix(1);
        test.match = Match::Present;
        return test;
    }
    const auto op = std::find_if(kOperators.begin(), kOperators.end(),
                                 [&](const auto& entry) { return text.starts_with(entry.first); });
    if (op == kOperators.end())
        return std::nullopt;
    text.remove_prefix(op->first.size());
    test.match = op->second;
    std::size_t end = 0;
    if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
        const std::size_t quote = text.find(text.front(), 1);
        if (quote == std::string_view::npos || quote + 1 >= text.size() || text[quote + 1] != ']')
            return std::nullopt;
        test.value = std::string(text.substr(1, quote - 1));
        end = quote + 1;
    } else {
        end = text.find_first_of("\"'[]");
        if (end == std::string_view::npos || text[end] != ']')
            return std::nullopt;
        test.value = std::string(text.substr(0, end));
    }
    text.remove_prefix(end + 1);
    return test;
}

bool passes(const AttributeTest& test, const Element& element) {
    const std::optional<std::string> value = element.attribute(test.attribute);
    if (!value)
        return false;
    const std::string_view have = *value;
    // As in CSS, an empty value to look for within another finds nothing.
    switch (test.match) {
    case Match::Present:
        return true;
    case Match::Equals:
        return have == test.value;
    case Match::Contains:
        return !test.value.empty() && have.find(test.value) != std::string_view::npos;
    case Match::StartsWith:
        return !test.value.empty() && have.starts_with(test.value);
    case Match::EndsWith:
        return !test.value.empty() && have.ends_with(test.value);
    case Match::HasWord:
        return hasWord(have, test.value);
    }
    return false;
}

} // namespace

std::optional<ElementSelector> parseElementSelector(std::string_view text) {
    ElementSelector selector;
    selector.tag = lowerAscii(takeName(text));
    while (!text.empty()) {
        const char kind = text.front();
        text.remove_prefix(1);
        if (kind == '#' || kind == '.') {
            const std::string_view name = takeName(text);
            if (name.empty())
                return std::nullopt;
            selector.tests.push_back(
                kind == '#' ? AttributeTest{"id", Match::Equals, std::string(name)}
                            : AttributeTest{"class", Match::HasWord, std::string(name)});
        } else if (kind == '[') {
            auto test = takeBracket(text);
            if (!test)
                return std::nullopt;
            selector.tests.push_back(std::move(*test));
        } else {
            return std::nullopt;
        }
    }
    if (selector.tag.empty() && selector.tests.empty())
        return std::nullopt;
    return selector;
}

bool selects(const ElementSelector& selector, const Element& element) {
    return (selector.tag.empty() || lowerAscii(element.tagName()) == selector.tag) &&
           std::all_of(selector.tests.begin(), selector.tests.end(),
                       [&](const AttributeTest& test) { return passes(test, element); });
}

bool addressMatches(std::string_view pattern, std::string_view address) {
    // The last star seen and where the address stood then: on a mismatch it
    // takes one more character and the rest is tried again.
    std::size_t p = 0;
    std::size_t a = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (a < address.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = a;
        } else if (p < pattern.size() && pattern[p] == address[a]) {
            ++p;
            ++a;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            a = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace quillmoor
