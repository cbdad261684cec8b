/*
 * Keeps a fixed table of tiny documents and serves it two ways: as iframe tags for a host page,
 * and as the whole document a tag's address asks for. Both read the same table, so the name in a
 * tag is one the lookup finds.
 */
#include "frame_documents.h"

#include "text.h"

#include <array>

namespace quillmoor::localsite {
namespace {

struct Frame {
    std::string_view name;
    std::string_view text;
};

constexpr std::array<Frame, 2> kFrames = {{
    {"notice", "Never pay by wire transfer to someone you have not met."},
    {"status", "All systems normal."},
}};

} // namespace

std::string iframes(const PageWriter& w, int count) {
    std::string out;
    // A count past the table's size gives each frame once; zero or less gives an empty string.
    for (int i = 0; i < count && i < static_cast<int>(kFrames.size()); ++i) {
        const std::string name(kFrames[i].name);
        out += "<iframe src=\"" + escapeAttribute(w.url("/frame/" + name)) + "\" title=\"" + name +
               "\" width=\"300\" height=\"60\"></iframe>\n";
    }
    return out;
}

std::optional<std::string> frameDocument(std::string_view name) {
    for (const auto& frame : kFrames)
        if (frame.name == name)
            return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" +
                   std::string(frame.name) + "</title></head>\n<body><p>" +
                   std::string(frame.text) + "</p></body>\n</html>\n";
    return std::nullopt;
}

} // namespace quillmoor::localsite
