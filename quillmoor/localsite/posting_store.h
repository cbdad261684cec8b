#pragma once

#include "pictures.h"
#include "text.h"
#include "today_progress.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// Times to the second, as the journal writes them and the state file keeps them.
using SiteTime = std::chrono::sys_seconds;

// A published ad's ID counts on from a ten-digit start: the Nth is kFirstPostingId + N.
inline constexpr std::uint64_t kFirstPostingId = 7000000000;

// "7000000001" for the first.
std::string postingId(std::uint64_t number);
// The number of the posting `id` names as the site writes IDs; nothing for any other text.
std::optional<std::uint64_t> postingNumber(std::string_view id);

// A posting of today's pages once published, as its author manages it.
struct PublishedPosting {
    std::uint64_t number = 0; // 1 up, in publishing order
    std::string address;      // as the thanks page gave it out, port and all
    SiteTime published{};
    std::optional<SiteTime> renewed{};
    bool deleted = false;
    TodayChoices choices{};
    FormFields fields{}; // the edit form as last accepted
    std::vector<ReceivedPicture> pictures{};
    std::string crypt{}; // the manage forms' token, hex
};

struct PostingState {
    std::uint64_t published = 0;              // the count of published ads
    std::vector<PublishedPosting> postings{}; // by number
};

const PublishedPosting* findPosting(const PostingState& state, std::uint64_t number);
PublishedPosting* findPosting(PostingState& state, std::uint64_t number);

// The state as its file holds it, and back. Reading gives nothing, with
// `error` saying why, for any text but one the site could have written.
std::string stateText(const PostingState& state);
std::optional<PostingState> readStateText(std::string_view text, std::string& error);

// The published postings, and the file that keeps them across restarts.
// Not locked: today's flow holds its lock around every call.
class PostingStore {
public:
    // Reads the postings `path` holds (a missing or empty file holds none)
    // and writes them back at once, so a file the site cannot keep is found
    // at start. False with `error` set.
    bool open(const std::string& path, std::string& error);

    const PostingState& state() const { return state_; }

    // `next` becomes the state once the file (when one is open) holds it
    // whole; false changes nothing.
    bool replace(PostingState next);

private:
    std::string path_; // empty: kept in memory only
    PostingState state_;
};

} // namespace quillmoor::localsite
