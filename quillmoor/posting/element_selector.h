#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// One test a selector makes of an element's attribute.
struct AttributeTest {
    enum class Match {
        Present,    // [attr]
        Equals,     // [attr=value], #id
        Contains,   // [attr*=value]
        StartsWith, // [attr^=value]
        EndsWith,   // [attr$=value]
        HasWord,    // .class: one of its blank-separated words
    };
    std::string attribute; // lower case
    Match match = Match::Equals;
    std::string value = {};

    bool operator==(const AttributeTest&) const = default;
};

// The small selectors a flow names elements by: a tag, then any of `#id`,
// `.class` and `[attribute]`, `[attribute=value]`, `[attribute*=value]`
// (contains), `[attribute^=value]` (starts with), `[attribute$=value]` (ends
// with), the value quoted or not: `select[name=n]`, `div.error-list`,
// `iframe[src*=captcha]`, `a[href*=/d/]`.
struct ElementSelector {
    std::string tag = {}; // lower case; empty for any
    std::vector<AttributeTest> tests = {};

    bool operator==(const ElementSelector&) const = default;
};

// Nothing for text that is no such selector.
std::optional<ElementSelector> parseElementSelector(std::string_view text);

class Element;

// Whether `element` is one that `selector` names.
bool selects(const ElementSelector& selector, const Element& element);

// Whether `address` matches `pattern`, in which `*` stands for any run of
// characters and everything else for itself.
bool addressMatches(std::string_view pattern, std::string_view address);

} // namespace quillmoor
