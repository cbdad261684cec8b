#pragma once

// Reads pages the way the desktop program does: links by a case-insensitive
// substring of their inner HTML (first in document order wins), fields by
// name, buttons by name or caption.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace localsite_test {

struct Link {
    std::string href; // entities decoded
    std::string inner;
};

struct Control {
    std::string tag; // "input" or "textarea"
    std::string type;
    std::string name;
    std::string value; // entities decoded
};

struct Form {
    std::string method;
    std::string action;
    std::vector<Control> controls;
};

std::vector<Link> linksOf(const std::string& html);
std::optional<Link> firstLinkContaining(const std::string& html, std::string_view text);
std::optional<Link> firstLinkContaining(const std::vector<Link>& links, std::string_view text);
std::vector<Form> formsOf(const std::string& html);
std::vector<std::string> iframeSources(const std::string& html);
std::string titleOf(const std::string& html);

// What a browser's innerHTML shows for plain text.
std::string markupOf(std::string_view text);
std::string decodeEntities(std::string_view text);
// application/x-www-form-urlencoded, the way a browser writes it (line breaks as CR LF).
std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields);
std::string upper(std::string_view text);

} // namespace localsite_test
