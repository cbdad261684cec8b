#include "site_messages.h"

#include "error_pages.h"

namespace quillmoor::localsite {

SiteResponse ok(std::string html) {
    return {200, std::move(html), {}};
}

SiteResponse notFound(const PageWriter& w, std::string_view path) {
    return {404, notFoundPage(w, path), {}};
}

SiteResponse methodNotAllowed(const PageWriter& w, std::string_view allow) {
    return {405, methodNotAllowedPage(w, allow), std::string(allow)};
}

SiteResponse cannotGoOn(const PageWriter& w, std::string_view reason) {
    return {400, postingStoppedPage(w, reason), {}};
}

SiteResponse notRecorded(const PageWriter& w, std::string_view what) {
    return {500, notRecordedPage(w, what), {}};
}

} // namespace quillmoor::localsite
