#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmoor {

// The small selectors a flow names elements by: `tag`, `#id`, `.class`,
// `[attribute=value]` (the value may be quoted), or a tag followed by one of
// the others: `select[name=n]`, `div.error-list`, `button#doneWithImages`.
struct ElementSelector {
    std::string tag = {}; // lower case; empty for any
    std::string id = {};
    std::string className = {};
    std::string attribute = {}; // lower case
    std::string value = {};

    bool operator==(const ElementSelector&) const = default;
};

// Nothing for text that is no such selector.
std::optional<ElementSelector> parseElementSelector(std::string_view text);

class Element;

// Whether `element` is one that `selector` names. Attributes a page snapshot
// carries: name, id, class, type, value, role.
bool selects(const ElementSelector& selector, const Element& element);

// Whether `address` matches `pattern`, in which `*` stands for any run of
// characters and everything else for itself.
bool addressMatches(std::string_view pattern, std::string_view address);

} // namespace quillmoor
