#pragma once

#include "page_writer.h"

#include <string>
#include <string_view>

namespace quillmoor::localsite {

// The pages the site answers with when it cannot serve what was asked; the
// status code is the caller's.
std::string notFoundPage(const PageWriter& w, std::string_view path);
std::string methodNotAllowedPage(const PageWriter& w, std::string_view allow);
std::string postingStoppedPage(const PageWriter& w, std::string_view reason);
// A picture the images page did not add; the posting stays open behind it.
std::string pictureRefusedPage(const PageWriter& w, std::string_view reason);
// `what` is "posting" or "request": the thing the journal failed to keep.
// `where`: the journal, or the state file that keeps today's postings.
std::string notRecordedPage(const PageWriter& w, std::string_view what,
                            std::string_view where = "journal");

} // namespace quillmoor::localsite
