#pragma once

#include "other_progress.h"
#include "pictures.h"
#include "today_progress.h"

#include <cstddef>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// One ad between its preview and its publishing, or one session of today's
// pages or of the other site's.
struct PostingSession {
    std::string placement; // path of the form page, so keys can't hop between ads
    std::string word;      // empty: no word asked for
    bool verified = false;
    std::vector<ReceivedPicture> pictures; // in the order they came
    TodayProgress today{};                 // only for a session of today's pages
    OtherProgress other{};                 // only for a session of the other site's pages
};

// The open postings by their random key. Not locked: the site holds its own
// lock around every call.
class PostingSessions {
public:
    static constexpr std::size_t kMaxOpen = 1000;

    PostingSessions();

    // A session under a fresh key, which it returns. The oldest open one goes
    // when there are too many: abandoned postings must not grow memory without bound.
    std::string open(std::string placement, std::string word);

    // The session `key` names, if it was opened for `placement`; else nullptr.
    PostingSession* find(std::string_view key, std::string_view placement);

    void close(std::string_view key);

    // A verification word to ask for.
    std::string pickWord();

    // 32 random lower-case hex digits, as a key is.
    std::string token() { return newKey(); }

private:
    std::string newKey();

    std::mt19937_64 random_;
    std::map<std::string, PostingSession, std::less<>> sessions_;
    std::deque<std::string> order_;
};

} // namespace quillmoor::localsite
