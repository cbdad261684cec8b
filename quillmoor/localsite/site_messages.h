#pragma once

#include "page_writer.h"
#include "pictures.h"
#include "text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

struct SiteRequest {
    std::string method; // GET, HEAD or POST
    std::string path;   // percent-decoded, without the query
    FormFields query;
    FormFields form;                   // a multipart body's plain fields come here too
    std::vector<UploadedFile> files{}; // a multipart body's files, in the order sent
    FormFields cookies{};              // from the Cookie header
};

struct SiteResponse {
    int status = 200;
    std::string html;
    std::string allow; // the Allow header of a 405
    // Set on a stalled page: only this much of `html` goes out, then nothing.
    std::optional<std::size_t> stallAfter{};
    std::string location{};  // where a 303 sends the client
    std::string setCookie{}; // a Set-Cookie header's value
};

// A GET or a HEAD: what a page that only shows something takes.
bool isGet(const SiteRequest& request);

SiteResponse ok(std::string html);
// Where a posted step leads, with a page that links there for a client that stays.
SiteResponse seeOther(const PageWriter& w, std::string_view path);
SiteResponse notFound(const PageWriter& w, std::string_view path);
SiteResponse methodNotAllowed(const PageWriter& w, std::string_view allow);
// A posting step that cannot go on, and why.
SiteResponse cannotGoOn(const PageWriter& w, std::string_view reason);
// A session's key the site never issued, or one dropped as the oldest.
SiteResponse unknownSession(const PageWriter& w);
SiteResponse notRecorded(const PageWriter& w, std::string_view what,
                         std::string_view where = "journal");

} // namespace quillmoor::localsite
