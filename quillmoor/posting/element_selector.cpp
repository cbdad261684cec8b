#include "element_selector.h"

#include "document.h"

#include <algorithm>
#include <cctype>

namespace quillmoor {
namespace {

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The name starting `text`, which it shortens by it.
std::string_view takeName(std::string_view& text) {
    const auto end = std::find_if_not(text.begin(), text.end(), isNameCharacter);
    const std::string_view name = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    text.remove_prefix(name.size());
    return name;
}

bool hasClass(std::string_view classes, std::string_view wanted) {
    while (!classes.empty()) {
        const std::size_t start = classes.find_first_not_of(" \t\n\f\r");
        if (start == std::string_view::npos)
            return false;
        classes.remove_prefix(start);
        const std::size_t end = std::min(classes.find_first_of(" \t\n\f\r"), classes.size());
        if (classes.substr(0, end) == wanted)
            return true;
        classes.remove_prefix(end);
    }
    return false;
}

std::string attributeOf(const Element& element, std::string_view attribute) {
    static constexpr struct {
        std::string_view name;
        std::string (Element::*read)() const;
    } kAttributes[] = {{"name", &Element::name},       {"id", &Element::id},
                       {"class", &Element::className}, {"type", &Element::type},
                       {"value", &Element::value},     {"role", &Element::role}};
    for (const auto& [name, read] : kAttributes)
        if (name == attribute)
            return (element.*read)();
    return {};
}

} // namespace

std::optional<ElementSelector> parseElementSelector(std::string_view text) {
    ElementSelector selector;
    selector.tag = lowerAscii(takeName(text));
    if (text.empty())
        return selector.tag.empty() ? std::nullopt : std::optional(selector);
    const char kind = text.front();
    text.remove_prefix(1);
    if (kind == '#' || kind == '.') {
        const std::string_view name = takeName(text);
        if (name.empty() || !text.empty())
            return std::nullopt;
        (kind == '#' ? selector.id : selector.className) = std::string(name);
        return selector;
    }
    if (kind != '[' || text.empty() || text.back() != ']')
        return std::nullopt;
    text.remove_suffix(1);
    selector.attribute = lowerAscii(takeName(text));
    if (selector.attribute.empty() || text.empty() || text.front() != '=')
        return std::nullopt;
    text.remove_prefix(1);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    else if (text.find_first_of("\"'[]") != std::string_view::npos)
        return std::nullopt;
    selector.value = std::string(text);
    return selector;
}

bool selects(const ElementSelector& selector, const Element& element) {
    return (selector.tag.empty() || lowerAscii(element.tagName()) == selector.tag) &&
           (selector.id.empty() || element.id() == selector.id) &&
           (selector.className.empty() || hasClass(element.className(), selector.className)) &&
           (selector.attribute.empty() ||
            attributeOf(element, selector.attribute) == selector.value);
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
