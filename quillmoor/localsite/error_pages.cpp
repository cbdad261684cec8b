#include "error_pages.h"

#include "text.h"

namespace quillmoor::localsite {
namespace {

// A heading, the paragraph that says what went wrong, and a link home unless
// `homeText` is empty.
std::string errorPage(const PageWriter& w, std::string_view title, std::string_view heading,
                      const std::string& paragraph, std::string_view homeText = {}) {
    std::string body = "<h1>" + std::string(heading) + "</h1>\n" + paragraph;
    if (!homeText.empty())
        body += "<p>" + w.link("/", homeText) + "</p>\n";
    return w.page(title, body);
}

} // namespace

std::string notFoundPage(const PageWriter& w, std::string_view path) {
    return errorPage(w, "page not found", "page not found",
                     "<p>There is no page at " + escapeText(path) + ".</p>\n",
                     "back to the home page");
}

std::string methodNotAllowedPage(const PageWriter& w, std::string_view allow) {
    return errorPage(w, "not allowed", "not allowed",
                     "<p>This address takes only " + std::string(allow) + " requests.</p>\n",
                     "back to the home page");
}

std::string postingStoppedPage(const PageWriter& w, std::string_view reason) {
    return errorPage(w, "posting stopped", "this posting cannot go on",
                     "<p class=\"error\">" + escapeText(reason) + "</p>\n",
                     "start again from the home page");
}

// No form to go on from: a program posting pictures must see the refusal,
// and a person goes back with the browser.
std::string pictureRefusedPage(const PageWriter& w, std::string_view reason) {
    return errorPage(w, "picture not added", "this picture was not added",
                     "<p class=\"error\">" + escapeText(reason) +
                         "</p>\n<p>Use your browser's Back button to return to your posting; the "
                         "pictures added so far are kept.</p>\n");
}

std::string notRecordedPage(const PageWriter& w, std::string_view what, std::string_view where) {
    return errorPage(w, "not recorded", "not recorded",
                     "<p class=\"error\">The " + std::string(what) +
                         " could not be written to the " + std::string(where) + ".</p>\n");
}

} // namespace quillmoor::localsite
