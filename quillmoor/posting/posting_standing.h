#pragma once

#include "posting_row.h"
#include "run_record.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillmoor {

class PostingEngine;
class WorkbookSource;

// Where a row's posting on the site stands for the tasks that keep it alive:
// how old it is, and whether a renewal is due, its values changed or its
// Delete column marks it.
struct PostingStanding {
    bool posted = false;
    bool deleted = false;
    std::string since = {}; // its last publish or renewal, as the record writes it
    std::optional<std::chrono::system_clock::duration> age = {};
    bool due = false;
    bool changed = false;
    bool marked = false;
};

// The flow's "renew after", or the site's 48 hours when it says nothing.
std::chrono::minutes renewalInterval(const PostingEngine& engine);

// `posted` is what the record says of the row (nothing: never posted).
PostingStanding standingOf(const PostedRow* posted, const PostingRow& row, PostingEngine& engine,
                           const WorkbookSource& workbook,
                           std::chrono::system_clock::time_point now);

// "2 days old · renewal due · changed · marked to delete"; "deleted"; "" when never posted.
std::string standingText(const PostingStanding& standing);

} // namespace quillmoor
