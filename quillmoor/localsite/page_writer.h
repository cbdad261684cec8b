#pragma once

#include "site_map.h"

#include <string>
#include <string_view>

namespace quillmoor::localsite {

// The parts every page shares, with links that all point at one origin.
class PageWriter {
public:
    // Links are absolute ("http://127.0.0.1:PORT/..."): the desktop program
    // follows only http and https hrefs.
    explicit PageWriter(const std::string& origin) : origin_(origin) {}

    std::string url(std::string_view path) const { return origin_ + std::string(path); }

    // Inner markup is the escaped text alone, nothing around it: the desktop
    // program matches links on exactly this.
    std::string link(std::string_view path, std::string_view text) const;

    std::string formStart(std::string_view action) const;

    // The whole document: head, the site's header, `body`, the footer.
    std::string page(std::string_view title, std::string_view body) const;

    // "all regions > Texas > Austin", the last step plain text when it is this page.
    std::string crumbs(const Region& region, std::string_view city = {},
                       bool cityIsHere = false) const;

private:
    const std::string& origin_;
};

std::string listItem(std::string_view content);

} // namespace quillmoor::localsite
