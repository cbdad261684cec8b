#pragma once

#include "journal.h"
#include "options.h"
#include "page_writer.h"
#include "posting_sessions.h"
#include "posting_store.h"
#include "site_messages.h"
#include "today_progress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::localsite {

std::string_view stepName(TodayStep step);
std::optional<TodayStep> stepNamed(std::string_view name);

// The cookie that marks a browser whose posting the site has published.
inline constexpr std::string_view kReturningCookie = "posted_before";

// What time it is, for renewals and the journal's lines.
using TodayClock = std::function<std::chrono::system_clock::time_point()>;

// Today's posting pages: `/post` opens a session at `/k/KEY?s=STEP`, each
// step's form posts back there, and the next page follows by a 303. A
// published posting is managed at `/manage/ID`. Thread-safe.
class TodayFlow {
public:
    // Without `postings` the flow keeps its own, in memory; without `clock` it
    // reads the system's.
    TodayFlow(TodaySwitches switches, PictureLimits pictures, Journal& journal,
              PostingStore* postings = nullptr, TodayClock clock = {});

    // The answer for one of today's addresses; nothing for any other.
    std::optional<SiteResponse> handle(const SiteRequest& request, const PageWriter& w);

private:
    SiteResponse start(const SiteRequest& request, const PageWriter& w);
    SiteResponse step(const SiteRequest& request, const PageWriter& w, std::string_view key);
    SiteResponse upload(const SiteRequest& request, const PageWriter& w, std::string_view key);
    SiteResponse publish(const PageWriter& w, PostingSession& session, std::string_view key);
    SiteResponse update(const PageWriter& w, PostingSession& session, std::string_view key);
    SiteResponse published(const PageWriter& w, std::string_view id);
    SiteResponse manage(const SiteRequest& request, const PageWriter& w, std::string_view id);
    SiteResponse carryOut(const SiteRequest& request, const PageWriter& w,
                          const PublishedPosting& posting);
    SiteResponse startEdit(const PageWriter& w, const PublishedPosting& posting);
    std::string managePageOf(const PageWriter& w, const PublishedPosting& posting,
                             std::string_view notice, std::string_view error) const;

    // Where a change could not be written; empty when the state file and the
    // journal both took it. Either failing changes nothing.
    std::string record(PostingState next, std::string_view line);
    SiteTime now() const;

    const TodaySwitches switches_;
    const PictureLimits pictures_;
    Journal& journal_;
    const TodayClock clock_;

    std::mutex mutex_; // guards everything below
    PostingSessions sessions_;
    PostingStore ownPostings_;
    PostingStore& postings_;
};

} // namespace quillmoor::localsite
