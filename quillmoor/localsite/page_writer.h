#pragma once

#include "site_map.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// The parts every page shares, with links that all point at one origin.
class PageWriter {
public:
    // Links are absolute ("http://127.0.0.1:PORT/..."): the desktop program
    // follows only http and https hrefs. A link whose text is one of
    // `omittedLinks` is left out wherever it would be.
    PageWriter(const std::string& origin, const std::vector<std::string>& omittedLinks)
        : origin_(origin), omittedLinks_(omittedLinks) {}

    std::string url(std::string_view path) const { return origin_ + std::string(path); }

    // Inner markup is the escaped text alone, nothing around it: the desktop
    // program matches links on exactly this. Empty when the link is omitted.
    std::string link(std::string_view path, std::string_view text) const;
    // The same to an address as the site once gave it out, perhaps on another port.
    std::string addressLink(std::string_view address, std::string_view text) const;

    // A POST form; `enctype` only when it is not the default url-encoding.
    std::string formStart(std::string_view action, std::string_view enctype = {}) const;

    // The whole document: head, the site's header, `body`, the footer.
    std::string page(std::string_view title, std::string_view body) const;

    // "all regions > Texas > Austin", the last step plain text when it is this page.
    std::string crumbs(const Region& region, std::string_view city = {},
                       bool cityIsHere = false) const;

private:
    const std::string& origin_;
    const std::vector<std::string>& omittedLinks_;
};

std::string listItem(std::string_view content);

// A form's hidden field, its name and value escaped.
std::string hiddenField(std::string_view name, std::string_view value);

// The page with a script before </body> that calls alert() forever: parsing
// stops there, so the page never finishes loading.
std::string withAlertLoop(std::string_view page);

// How much of a page is its head, through the <body> tag: what a stalled
// page sends before it sends nothing more.
std::size_t openingLength(std::string_view page);

} // namespace quillmoor::localsite
