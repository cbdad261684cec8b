#include "element_selector.h"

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

} // namespace quillmoor
