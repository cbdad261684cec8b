#include "page_writer.h"

#include "site_paths.h"
#include "text.h"

#include <algorithm>

namespace quillmoor::localsite {
namespace {

constexpr std::string_view kBrand = "localboard";

} // namespace

std::string PageWriter::link(std::string_view path, std::string_view text) const {
    return addressLink(url(path), text);
}

std::string PageWriter::addressLink(std::string_view address, std::string_view text) const {
    if (std::find(omittedLinks_.begin(), omittedLinks_.end(), text) != omittedLinks_.end())
        return {};
    return "<a href=\"" + escapeAttribute(address) + "\">" + escapeText(text) + "</a>";
}

// The caller adds the fields and the closing tag. An empty `enctype` leaves the browser's default
// encoding, which sends no file contents, so an upload form must pass one.
std::string PageWriter::formStart(std::string_view action, std::string_view enctype) const {
    const std::string encoding =
        enctype.empty() ? std::string() : " enctype=\"" + std::string(enctype) + "\"";
    return "<form method=\"post\"" + encoding + " action=\"" + escapeAttribute(url(action)) +
           "\">\n";
}

std::string PageWriter::page(std::string_view title, std::string_view body) const {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>" +
                      escapeText(title) + " | " + std::string(kBrand) +
                      "</title>\n"
                      "<style>body{font-family:sans-serif;margin:1em 2em}"
                      "header,footer{margin:1em 0;color:#555}"
                      ".errors,.error{color:#a00}.unavailable{color:#999}</style>\n"
                      "</head>\n<body>\n<header>" +
                      link("/", kBrand) + " | " + link("/account", "my account") + " | " +
                      link("/help", "help") + "</header>\n<main>\n";
    out += body;
    out += "</main>\n<footer>" + link("/about", "about") + " | " + link("/safety", "safety tips") +
           " | " + link("/terms", "terms of use") + " | " + link("/privacy", "privacy") +
           "</footer>\n</body>\n</html>\n";
    return out;
}

// Without a city the region is the last step and plain text; with one it becomes a link, and the
// city is plain only on its own page.
std::string PageWriter::crumbs(const Region& region, std::string_view city, bool cityIsHere) const {
    std::string out = "<p class=\"crumbs\">" + link("/", "all regions") + " &gt; ";
    if (city.empty())
        return out + escapeText(region.name) + "</p>\n";
    out += link(regionPath(region), region.name) + " &gt; ";
    out += cityIsHere ? escapeText(city) : link(cityPath(region, city), city);
    return out + "</p>\n";
}

std::string listItem(std::string_view content) {
    return "<li>" + std::string(content) + "</li>\n";
}

std::string hiddenField(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + escapeAttribute(name) + "\" value=\"" +
           escapeAttribute(value) + "\">\n";
}

std::string withAlertLoop(std::string_view page) {
    constexpr std::string_view kLoop = "<script>for(;;)alert(\"x\")</script>\n";
    // With no "</body>" rfind gives npos, the largest size, and min turns it into the page's
    // length, so the script goes at the very end.
    const std::size_t end = std::min(page.rfind("</body>"), page.size());
    std::string out(page.substr(0, end));
    out += kLoop;
    out += page.substr(end);
    return out;
}

// Counts the bytes through the first "<body>": in "<html><body>hi" the tag starts at 6, so the
// result is 12. A tag with attributes is not found, and then the result is 0.
std::size_t openingLength(std::string_view page) {
    constexpr std::string_view kBody = "<body>";
    const std::size_t body = page.find(kBody);
    return body == std::string_view::npos ? 0 : body + kBody.size();
}

} // namespace quillmoor::localsite
