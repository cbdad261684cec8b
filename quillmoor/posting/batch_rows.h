#pragma once

#include "posting_standing.h"
#include "row_outcome.h"
#include "run_record.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// Where one row of a batch stands, as the rows panel shows it.
enum class BatchRowState {
    Waiting,
    Posting,        // at a page; `detail` names it
    WaitingForUser, // the page is left to the user (the verification word)
    Published,
    Awaiting, // the site waits for the user's confirmation by e-mail
    Failed,
    Skipped,
    Rehearsed,
    // What a task did to a posting already out.
    Renewed,
    Updated,
    Deleted,
};

struct BatchRow {
    std::int16_t row = 0;
    std::string place = {}; // "Region > City" as the cell reads
    std::string title = {};
    BatchRowState state = BatchRowState::Waiting;
    std::string detail = {};  // the page, the reason, or the time and address
    std::string picture = {}; // a failed row's evidence, when it was saved
    std::string markup = {};
    std::string address = {};      // the page that confirmed it, or where it failed
    PostingStanding standing = {}; // its posting on the site, for the tasks
};

// "waiting", "posting: area page", "published 2027-01-03T12:00:00Z http://…",
// "failed: REASON", ...
std::string batchRowStatus(const BatchRow& row);

// The rows of one batch and how far it has come. Fed by the engine's and the
// ledger's events; knows nothing of windows.
class BatchRows {
public:
    using Clock = std::chrono::steady_clock;

    void reset(std::vector<BatchRow> rows, Clock::time_point now);
    // What the record says of each row before the batch begins.
    void showRecorded(const PublishedRows& record, const std::string& workbook);
    // Where each row's posting stands; a row the batch lacks is left out.
    void showStanding(std::int16_t row, const PostingStanding& standing);
    const std::vector<BatchRow>& rows() const { return rows_; }
    // The position of a workbook row in rows(), if the batch has it.
    std::optional<std::size_t> positionOf(std::int16_t row) const;

    // Each returns the position changed, if the batch has the row.
    std::optional<std::size_t> started(std::int16_t row);
    std::optional<std::size_t> reached(std::int16_t row, const std::string& page);
    std::optional<std::size_t> leftToUser(std::int16_t row, const std::string& countdown);
    std::optional<std::size_t> ended(const RowOutcome& outcome, Clock::time_point now);
    std::optional<std::size_t> rehearsed(std::int16_t row, const std::string& line,
                                         bool reachedTheEnd, Clock::time_point now);
    std::optional<std::size_t> evidenceSaved(std::int16_t row, const std::string& picture,
                                             const std::string& markup);

    struct Progress {
        int done = 0;
        int total = 0;
        int published = 0;
        int failed = 0;
        int skipped = 0;
        int awaiting = 0;
        int rehearsed = 0;
        int renewed = 0;
        int updated = 0;
        int deleted = 0;
        std::optional<std::chrono::milliseconds> perRow = {};
        std::optional<std::chrono::milliseconds> left = {};
    };
    Progress progress() const;
    // "12 of 40 — 11 published, 1 failed", with the time per row and the
    // time left once a row has ended: " · 8 s a row, about 3 min 44 s left".
    std::string progressText() const;

private:
    // A row still under way shows `state` and `detail`; one that ended keeps its end.
    std::optional<std::size_t> showUnderWay(std::int16_t row, BatchRowState state,
                                            const std::string& detail);

    std::vector<BatchRow> rows_;
    Clock::time_point started_ = {};
    Clock::time_point lastEnded_ = {};
    int endedThisBatch_ = 0;
};

// "0.4 s", "12 s", "3 min 44 s", "1 h 02 min": tenths below ten seconds,
// where rows on a fast site take their time.
std::string durationText(std::chrono::milliseconds duration);

} // namespace quillmoor
