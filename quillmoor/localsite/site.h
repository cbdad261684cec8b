#pragma once

#include "journal.h"
#include "options.h"
#include "other_flow.h"
#include "page_writer.h"
#include "pictures.h"
#include "posting_sessions.h"
#include "posting_store.h"
#include "site_messages.h"
#include "site_paths.h"
#include "text.h"
#include "today_flow.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

struct SiteConfig {
    VerificationPolicy verification = VerificationPolicy::never();
    bool frames = false;
    Faults faults{};
    PictureLimits pictures{};
    SiteFlow flow = SiteFlow::Classic;
    TodaySwitches today{};
    // Today's published postings, opened on their file; nullptr: kept in memory
    // only. Must outlive the site.
    PostingStore* postings = nullptr;
    TodayClock clock{}; // empty: the system's
};

// Routes each request to its page and runs the posting steps. The markup
// lives with the pages; this decides which page, with what status, and keeps
// the open postings. Thread-safe: the HTTP server calls it from many threads.
class Site {
public:
    Site(SiteConfig config, Journal& journal);

    // Links are absolute ("http://127.0.0.1:PORT/..."). Set before serving.
    void setOrigin(std::string origin) { origin_ = std::move(origin); }

    SiteResponse handle(const SiteRequest& request);

private:
    // What the session check found: the open session, or why the step stops.
    struct SessionCheck {
        PostingSession* session = nullptr;
        std::string_view refusal; // set when session is null
    };

    SiteResponse route(const SiteRequest& request);
    // Stalls or loops the page when the command line asked for it.
    void applyFaults(const SiteRequest& request, SiteResponse& response) const;
    PageWriter writer() const { return PageWriter(origin_, config_.faults.omittedLinks); }
    SiteResponse postingStep(std::string_view step, const Placement& placement,
                             const SiteRequest& request);
    SiteResponse preview(const Placement& placement, const FormFields& form);
    SiteResponse addImages(const Placement& placement, const FormFields& form);
    SiteResponse uploadPicture(const Placement& placement, const SiteRequest& request);
    SiteResponse publish(const Placement& placement, const FormFields& form);
    SiteResponse resend(const FormFields& form);

    // The one check of the steps after the preview. Call with the lock held.
    SessionCheck checkSession(const Placement& placement, std::string_view key,
                              const FormFields& ad);
    // The check of the steps after the images page: a word asked for must have been typed.
    SessionCheck checkVerifiedSession(const Placement& placement, std::string_view key,
                                      const FormFields& ad);
    std::string askForWord();

    SiteConfig config_;
    Journal& journal_;
    TodayFlow today_;
    OtherFlow other_;
    std::string origin_ = "http://127.0.0.1";

    std::mutex mutex_; // guards everything below
    PostingSessions sessions_;
    std::uint64_t postings_ = 0;
    std::uint64_t published_ = 0;
};

} // namespace quillmoor::localsite
