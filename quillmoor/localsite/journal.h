#pragma once

#include "pictures.h"
#include "text.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

struct PostedAd {
    std::string region;
    std::string city;
    std::string category;
    std::string subCategory;
    FormFields fields;
    std::vector<ReceivedPicture> pictures{};
};

// An ad that came through today's pages, as the journal records it.
struct TodayPostedAd {
    std::string area;
    std::string subarea; // empty: the area has none
    std::string typeId;  // "fso"
    std::string type;    // "for sale by owner"
    int categoryId = 0;
    std::string category;
    FormFields fields; // the edit form as sent, without the button
    std::string map;   // which button the map page got
    std::vector<ReceivedPicture> pictures{};
    std::string address{}; // the published posting's; empty while awaiting the email
};

// An ad placed through the other site's pages, as the journal records it.
struct OtherPostedAd {
    std::string region;
    std::string town;
    std::string kind;
    FormFields fields; // the details form as last accepted
    std::vector<ReceivedPicture> pictures{};
    std::string address{};
};

using text::utcTimestamp;

// The time a line written now carries.
std::string lineTime();

// One JSON object per line, without the line break. A field name received
// twice keeps its first value so the object has unique keys.
std::string postEntry(const PostedAd& ad, std::string_view time);
// `event` is "post", "awaiting" for an ad held until its email is confirmed,
// or "update" for a published posting edited in place, whose `id` follows the flow.
std::string todayPostEntry(const TodayPostedAd& ad, std::string_view event, std::string_view time,
                           std::string_view id = {});
// A published posting renewed, deleted or undeleted from its manage page.
std::string manageEntry(std::string_view event, std::string_view id, std::string_view address,
                        std::string_view time);
std::string otherPostEntry(const OtherPostedAd& ad, std::string_view time);
std::string resendEntry(std::string_view email, std::string_view time);
// A verification word the site has asked for, so a scripted user can type it.
std::string verificationEntry(std::string_view word, std::string_view time);

// Appends lines to a file, each flushed at once so a test reading the file
// right after a page load sees it. Without a file it records nothing.
class Journal {
public:
    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    // False with `error` set when the file cannot be opened for appending.
    bool open(const std::string& path, std::string& error);
    // False when the line could not be written out.
    bool append(std::string_view line);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

} // namespace quillmoor::localsite
