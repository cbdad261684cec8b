#pragma once

#include "journal.h"
#include "options.h"
#include "site_map.h"
#include "text.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace quillmoor::localsite {

struct SiteConfig {
    VerificationPolicy verification = VerificationPolicy::never();
    bool frames = false;
};

struct SiteRequest {
    std::string method; // GET, HEAD or POST
    std::string path;   // percent-decoded, without the query
    FormFields query;
    FormFields form;
};

struct SiteResponse {
    int status = 200;
    std::string html;
    std::string allow; // the Allow header of a 405
};

// Where an ad goes: region, city, category and sub-category, all known.
struct Placement {
    const Region* region = nullptr;
    std::string_view city;
    const CategoryEntry* category = nullptr;
    std::string_view subCategory;
};

// Every page of the site, rendered from the request alone plus the open
// posting sessions. Thread-safe: the HTTP server calls it from many threads.
class Site {
public:
    Site(SiteConfig config, Journal& journal);

    // Links are absolute ("http://127.0.0.1:PORT/..."): the desktop program
    // follows only http and https hrefs. Set before serving.
    void setOrigin(std::string origin) { origin_ = std::move(origin); }

    SiteResponse handle(const SiteRequest& request);

private:
    // The verification state of one ad between preview and publishing.
    struct Session {
        std::string placement; // path of the form page, so keys can't hop between ads
        std::string word;      // empty: no word asked for
        bool verified = false;
    };

    SiteResponse postingStep(std::string_view step, const Placement& placement,
                             const SiteRequest& request);
    SiteResponse preview(const Placement& placement, const FormFields& form);
    SiteResponse addImages(const Placement& placement, const FormFields& form);
    SiteResponse publish(const Placement& placement, const FormFields& form);
    SiteResponse resend(const FormFields& form);

    std::string pickWord();
    std::string newSessionKey();

    SiteConfig config_;
    Journal& journal_;
    std::string origin_ = "http://127.0.0.1";

    std::mutex mutex_;
    std::mt19937_64 random_;
    std::uint64_t postings_ = 0;
    std::uint64_t published_ = 0;
    std::map<std::string, Session, std::less<>> sessions_;
    std::deque<std::string> sessionOrder_;
};

} // namespace quillmoor::localsite
