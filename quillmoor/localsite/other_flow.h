#pragma once

#include "journal.h"
#include "options.h"
#include "other_progress.h"
#include "page_writer.h"
#include "posting_sessions.h"
#include "site_messages.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

std::string_view otherStepName(OtherStep step);
std::optional<OtherStep> otherStepNamed(std::string_view name);

// The other site's posting pages: `/place` opens a session at
// `/place/KEY/STEP`, each step's form posts back there, and the next page
// follows by a 303. Thread-safe.
class OtherFlow {
public:
    OtherFlow(PictureLimits pictures, Journal& journal);

    // The answer for one of the other site's addresses; nothing for any other.
    std::optional<SiteResponse> handle(const SiteRequest& request, const PageWriter& w);

private:
    SiteResponse start(const PageWriter& w);
    SiteResponse step(const SiteRequest& request, const PageWriter& w, std::string_view key,
                      std::string_view asked);
    SiteResponse publish(const PageWriter& w, PostingSession& session, std::string_view key);
    SiteResponse published(const PageWriter& w, std::string_view id);

    const PictureLimits pictures_;
    Journal& journal_;

    std::mutex mutex_; // guards everything below
    PostingSessions sessions_;
    std::vector<std::string> headlines_; // the published ads', in order
};

} // namespace quillmoor::localsite
