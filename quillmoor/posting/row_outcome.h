#pragma once

#include "posting_step.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmoor {

// Publishing is no end: the record's word, before the press that publishes
// (or renews, updates, deletes), that the row may be out once the press went.
// Awaiting: the site holds the ad until the user confirms it by e-mail, so it
// is not posted again. Renewed, updated and deleted: what a task did to a
// posting already out.
enum class RowResult {
    Published,
    Failed,
    Skipped,
    Publishing,
    Awaiting,
    Renewed,
    Updated,
    Deleted
};

// "published", "failed", "skipped", "publishing" or "awaiting", as the run record writes it.
constexpr std::string_view resultName(RowResult result) {
    switch (result) {
    case RowResult::Awaiting:
        return "awaiting";
    case RowResult::Published:
        return "published";
    case RowResult::Failed:
        return "failed";
    case RowResult::Skipped:
        return "skipped";
    case RowResult::Publishing:
        return "publishing";
    case RowResult::Renewed:
        return "renewed";
    case RowResult::Updated:
        return "updated";
    case RowResult::Deleted:
        return "deleted";
    }
    return {};
}

// A posting out there, or a task done to it: the row's status is the time
// and the posting's address.
constexpr bool namesThePosting(RowResult result) {
    return result == RowResult::Published || result == RowResult::Renewed ||
           result == RowResult::Updated || result == RowResult::Deleted;
}

// How one row of the workbook ended. The engine decides published and
// failed; skipped comes from a resumed batch that finds the row already out.
struct RowOutcome {
    RowResult result = RowResult::Failed;
    std::string workbook = {}; // the workbook's absolute path
    std::int16_t row = 0;
    std::string region = {};
    std::string city = {};
    std::string email = {};
    PostingStep step = PostingStep::HomePage; // the step reached
    std::string page = {};                    // the page reached, by its flow's name
    std::string reason = {};  // why it failed or was skipped; the site's words when awaiting
    std::string address = {}; // published: the page that confirmed it
    std::chrono::system_clock::time_point started = {};
    std::chrono::system_clock::time_point ended = {};
    // The task that kept a posting alive ("renew", "edit", "delete"); empty for a posting.
    std::string task = {};
    // Published or updated: a digest of the values the flow filled in, so that
    // a later change to them is seen.
    std::string digest = {};
};

} // namespace quillmoor
