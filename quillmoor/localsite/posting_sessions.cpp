/*
 * Stores the open postings twice over: a map finds a session by key, and a queue of the same keys
 * remembers the order of opening so that the oldest can be dropped. Both must hold the same keys,
 * so open and close change them together.
 */
#include "posting_sessions.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillmoor::localsite {
namespace {

using namespace std::string_view_literals;

constexpr std::array kWords = {"amber"sv, "brick"sv, "cedar"sv, "daisy"sv, "eagle"sv, "flint"sv,
                               "grape"sv, "heron"sv, "ivory"sv, "jolly"sv, "koala"sv, "lemon"sv,
                               "maple"sv, "noble"sv, "ocean"sv, "piano"sv, "quilt"sv, "river"sv,
                               "stone"sv, "tiger"sv, "umber"sv, "vivid"sv, "whale"sv, "zebra"sv};

} // namespace

PostingSessions::PostingSessions() : random_(std::random_device{}()) {}

// The new key joins before the trimming, so the 1001st open posting pushes out the first and the
// new one stays.
std::string PostingSessions::open(std::string placement, std::string word) {
    std::string key = newKey();
    sessions_[key] = PostingSession{std::move(placement), std::move(word), false, {}};
    order_.push_back(key);
    while (order_.size() > kMaxOpen) {
        sessions_.erase(order_.front());
        order_.pop_front();
    }
    return key;
}

// A key used with another placement looks just like an unknown one. The pointer stays valid while
// other sessions come and go, but not once its own is closed or dropped.
PostingSession* PostingSessions::find(std::string_view key, std::string_view placement) {
    const auto found = sessions_.find(key);
    if (found == sessions_.end() || found->second.placement != placement)
        return nullptr;
    return &found->second;
}

// An unknown key changes nothing.
void PostingSessions::close(std::string_view key) {
    if (const auto found = sessions_.find(key); found != sessions_.end())
        sessions_.erase(found);
    std::erase(order_, key);
}

std::string PostingSessions::pickWord() {
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
    return std::string(kWords[pick(random_)]);
}

std::string PostingSessions::newKey() {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string key;
    // Two 64-bit draws of 16 digits each make a key of 32 hex digits.
    for (int round = 0; round < 2; ++round) {
        std::uint64_t bits = random_();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            key += kHex[bits & 0xF];
    }
    return key;
}

} // namespace quillmoor::localsite
