#pragma once

#include "journal.h"
#include "options.h"
#include "page_writer.h"
#include "posting_sessions.h"
#include "site_messages.h"
#include "today_progress.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::localsite {

std::string_view stepName(TodayStep step);
std::optional<TodayStep> stepNamed(std::string_view name);

// The cookie that marks a browser whose posting the site has published.
inline constexpr std::string_view kReturningCookie = "posted_before";

// Today's posting pages: `/post` opens a session at `/k/KEY?s=STEP`, each
// step's form posts back there, and the next page follows by a 303.
// Thread-safe.
class TodayFlow {
public:
    TodayFlow(TodaySwitches switches, PictureLimits pictures, Journal& journal);

    // The answer for one of today's addresses; nothing for any other.
    std::optional<SiteResponse> handle(const SiteRequest& request, const PageWriter& w);

private:
    SiteResponse start(const SiteRequest& request, const PageWriter& w);
    SiteResponse step(const SiteRequest& request, const PageWriter& w, std::string_view key);
    SiteResponse upload(const SiteRequest& request, const PageWriter& w, std::string_view key);
    SiteResponse publish(const PageWriter& w, PostingSession& session, std::string_view key);
    SiteResponse published(const PageWriter& w, std::string_view id);

    const TodaySwitches switches_;
    const PictureLimits pictures_;
    Journal& journal_;

    std::mutex mutex_; // guards everything below
    PostingSessions sessions_;
    std::uint64_t published_ = 0;
    std::optional<TodayChoices> last_; // the choices of the last ad published
};

} // namespace quillmoor::localsite
