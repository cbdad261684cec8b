/*
 * Turns the outcome of a request into a status with its page. Apart from ok(), the response
 * helpers build their page with the caller's PageWriter, and unknownSession() goes through
 * cannotGoOn(), so it is a 400 too.
 */
#include "site_messages.h"

#include "error_pages.h"

namespace quillmoor::localsite {

bool isGet(const SiteRequest& request) {
    return request.method == "GET" || request.method == "HEAD";
}

SiteResponse ok(std::string html) {
    return {200, std::move(html), {}};
}

SiteResponse seeOther(const PageWriter& w, std::string_view path) {
    SiteResponse response{
        303, w.page("see other", "<p>" + w.link(path, "continue") + "</p>\n"), {}};
    // Set by name: the third initializer above is allow, and stallAfter still comes before
    // location.
    response.location = w.url(path);
    return response;
}

SiteResponse notFound(const PageWriter& w, std::string_view path) {
    return {404, notFoundPage(w, path), {}};
}

SiteResponse methodNotAllowed(const PageWriter& w, std::string_view allow) {
    // The same list goes into the page and the Allow header.
    return {405, methodNotAllowedPage(w, allow), std::string(allow)};
}

SiteResponse cannotGoOn(const PageWriter& w, std::string_view reason) {
    return {400, postingStoppedPage(w, reason), {}};
}

SiteResponse unknownSession(const PageWriter& w) {
    return cannotGoOn(w, "This posting is unknown or expired.");
}

SiteResponse notRecorded(const PageWriter& w, std::string_view what, std::string_view where) {
    return {500, notRecordedPage(w, what, where), {}};
}

} // namespace quillmoor::localsite
