/*
 * Makes a small self-contained HTML page for an error status, with the code and its reason phrase
 * as both title and heading.
 */
#include "status_pages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillmoor::localsite {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 8> kStatusTexts = {{
    {400, "Bad Request"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {416, "Range Not Satisfiable"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
}};

} // namespace

// A linear search of the table. A status without a row still gets a usable page: 418 comes out as
// "418 Error".
std::string_view statusText(int status) {
    const auto found = std::find_if(kStatusTexts.begin(), kStatusTexts.end(),
                                    [&](const auto& entry) { return entry.first == status; });
    return found == kStatusTexts.end() ? "Error" : found->second;
}

// The title goes into the markup unescaped, so the phrases in the table must stay free of HTML
// characters.
std::string statusPage(int status) {
    const std::string title = std::to_string(status) + " " + std::string(statusText(status));
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body><h1>" + title + "</h1></body>\n</html>\n";
}

} // namespace quillmoor::localsite
