#pragma once

#include "document.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillmoor::browser {

// One element of the top-level document as the snapshot script saw it. Texts
// are UTF-8; innerHTML is filled for links only.
struct ElementRecord {
    std::string tagName = {};
    std::string name = {};
    std::string id = {};
    std::string value = {};
    std::string href = {};
    std::string innerHTML = {};
    // An INPUT's type in lower case ("text" when it has none); empty otherwise.
    std::string type = {};
    // In the HTML namespace: only those take part in lookup by name.
    bool html = true;
    // The attributes that have no field of their own above, by lower-case
    // name, as the page wrote them (values cut after 2000 characters).
    std::vector<std::pair<std::string, std::string>> attributes = {};
    std::string className = {};
    std::string role = {};
    std::string label = {}; // a form control's own labels, or its aria-label
    // For buttons, options, labels, headings, paragraphs, list items and
    // blocks with an id, class or role.
    std::string text = {};
    bool checked = false;
    bool visible = true;
    bool multiple = false;
    std::vector<SelectOption> options = {}; // a <select>'s
};

struct Snapshot {
    std::uint64_t generation = 0;
    std::string url = {};
    // The page had more elements than a snapshot carries.
    bool truncated = false;
    std::vector<ElementRecord> elements = {};
    // The page's visible text, cut after a million characters.
    std::string text = {};
};

} // namespace quillmoor::browser
