#include "error_pages.h"

#include "text.h"

namespace quillmoor::localsite {

std::string notFoundPage(const PageWriter& w, std::string_view path) {
    return w.page("page not found", "<h1>page not found</h1>\n<p>There is no page at " +
                                        escapeText(path) + ".</p>\n<p>" +
                                        w.link("/", "back to the home page") + "</p>\n");
}

std::string methodNotAllowedPage(const PageWriter& w, std::string_view allow) {
    return w.page("not allowed", "<h1>not allowed</h1>\n<p>This address takes only " +
                                     std::string(allow) + " requests.</p>\n<p>" +
                                     w.link("/", "back to the home page") + "</p>\n");
}

std::string postingStoppedPage(const PageWriter& w, std::string_view reason) {
    return w.page("posting stopped", "<h1>this posting cannot go on</h1>\n<p class=\"error\">" +
                                         escapeText(reason) + "</p>\n<p>" +
                                         w.link("/", "start again from the home page") + "</p>\n");
}

std::string notRecordedPage(const PageWriter& w, std::string_view what) {
    return w.page("not recorded", "<h1>not recorded</h1>\n<p class=\"error\">The " +
                                      std::string(what) +
                                      " could not be written to the journal.</p>\n");
}

} // namespace quillmoor::localsite
