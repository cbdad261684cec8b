#pragma once

#include "flow.h"

#include <chrono>
#include <optional>

namespace quillmoor {

// What a batch does with the rest when a row fails.
enum class OnFailure { NextRow, Stop };

struct BatchSettings {
    OnFailure onFailure = OnFailure::NextRow;
    // Rows the record lists as published or awaiting confirmation are skipped.
    bool resume = false;
    // With resume: post again the rows a run may have published unconfirmed.
    bool repostUnconfirmed = false;
    // Walk each row up to the press that would publish; nothing is stored.
    bool rehearse = false;
    // Post again exactly the rows whose last word in the record is a failure
    // (a task's failure: the task again).
    bool retryFailed = false;
    // Posting, or keeping the rows' postings alive: renew those due, update
    // those changed, delete those marked.
    FlowTask task = FlowTask::Post;
    std::chrono::seconds pause{0};
    // How long a page left to the user may wait, for the lines that count it
    // down; none: as long as he takes.
    std::optional<std::chrono::seconds> userLimit = {};
};

// Exit codes of a batch.
inline constexpr int kExitAllPosted = 0;
inline constexpr int kExitWorkbookFailed = 1;
// A rehearsal's row was published all the same: the flow's marks are wrong.
inline constexpr int kExitPublishedInRehearsal = 1;
inline constexpr int kExitRowFailed = 3;
// The flow has no pages for the task asked for.
inline constexpr int kExitNoSuchTask = 2;

} // namespace quillmoor
