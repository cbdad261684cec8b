#include "batch_rows.h"

#include "text/json_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillmoor {
namespace {

BatchRowState stateOf(RowResult result) {
    switch (result) {
    case RowResult::Published:
        return BatchRowState::Published;
    case RowResult::Awaiting:
        return BatchRowState::Awaiting;
    case RowResult::Skipped:
        return BatchRowState::Skipped;
    case RowResult::Renewed:
        return BatchRowState::Renewed;
    case RowResult::Updated:
        return BatchRowState::Updated;
    case RowResult::Deleted:
        return BatchRowState::Deleted;
    case RowResult::Failed:
    case RowResult::Publishing:
        break;
    }
    return BatchRowState::Failed;
}

bool isEnd(BatchRowState state) {
    return state != BatchRowState::Waiting && state != BatchRowState::Posting &&
           state != BatchRowState::WaitingForUser;
}

} // namespace

std::string batchRowStatus(const BatchRow& row) {
    static constexpr std::array<std::pair<BatchRowState, const char*>, 11> kWords{{
        {BatchRowState::Waiting, "waiting"},
        {BatchRowState::Posting, "posting"},
        {BatchRowState::WaitingForUser, "waiting for you"},
        {BatchRowState::Published, "published"},
        {BatchRowState::Awaiting, "awaiting confirmation"},
        {BatchRowState::Failed, "failed"},
        {BatchRowState::Skipped, "skipped"},
        {BatchRowState::Rehearsed, "rehearsed"},
        {BatchRowState::Renewed, "renewed"},
        {BatchRowState::Updated, "updated"},
        {BatchRowState::Deleted, "deleted"},
    }};
    std::string word;
    for (const auto& [state, text] : kWords)
        if (state == row.state)
            word = text;
    if (row.detail.empty())
        return word;
    // A published row reads as its status cell does: the time and the address.
    const bool status = row.state == BatchRowState::Published ||
                        row.state == BatchRowState::Renewed ||
                        row.state == BatchRowState::Updated || row.state == BatchRowState::Deleted;
    return word + (status ? " " : ": ") + row.detail;
}

void BatchRows::reset(std::vector<BatchRow> rows, Clock::time_point now) {
    rows_ = std::move(rows);
    started_ = now;
    lastEnded_ = now;
    endedThisBatch_ = 0;
}

void BatchRows::showRecorded(const PublishedRows& record, const std::string& workbook) {
    for (BatchRow& row : rows_) {
        const RecordedRow* word = record.lastWord(workbook, row.row);
        if (word == nullptr)
            continue;
        row.state = stateOf(word->result);
        row.address = word->address;
        row.detail =
            namesThePosting(word->result) ? word->ended + " " + word->address : word->reason;
    }
}

std::optional<std::size_t> BatchRows::positionOf(std::int16_t row) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [row](const BatchRow& each) { return each.row == row; });
    if (found == rows_.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - rows_.begin());
}

std::optional<std::size_t> BatchRows::started(std::int16_t row) {
    const auto at = positionOf(row);
    if (at) {
        rows_[*at].state = BatchRowState::Posting;
        rows_[*at].detail.clear();
        rows_[*at].picture.clear();
        rows_[*at].markup.clear();
    }
    return at;
}

std::optional<std::size_t> BatchRows::showUnderWay(std::int16_t row, BatchRowState state,
                                                   const std::string& detail) {
    const auto at = positionOf(row);
    if (at && !isEnd(rows_[*at].state)) {
        rows_[*at].state = state;
        rows_[*at].detail = detail;
    }
    return at;
}

std::optional<std::size_t> BatchRows::reached(std::int16_t row, const std::string& page) {
    return showUnderWay(row, BatchRowState::Posting, page);
}

std::optional<std::size_t> BatchRows::leftToUser(std::int16_t row, const std::string& countdown) {
    return showUnderWay(row, BatchRowState::WaitingForUser, countdown);
}

std::optional<std::size_t> BatchRows::ended(const RowOutcome& outcome, Clock::time_point now) {
    const auto at = positionOf(outcome.row);
    // Being published is no end: the confirmation is.
    if (!at || outcome.result == RowResult::Publishing)
        return at;
    BatchRow& row = rows_[*at];
    // A skip is no row this batch posted: it counts in no time per row.
    const bool endedThisBatch = !isEnd(row.state) && outcome.result != RowResult::Skipped;
    row.state = stateOf(outcome.result);
    row.address = outcome.address;
    // A row whose detail reads as its status cell does.
    row.detail = namesThePosting(outcome.result)
                     ? text::utcTimestamp(outcome.ended) + " " + outcome.address
                     : outcome.reason;
    if (endedThisBatch) {
        ++endedThisBatch_;
        lastEnded_ = now;
    }
    // What the outcome did to the posting: a new one, renewed, updated or gone.
    PostingStanding& standing = row.standing;
    switch (outcome.result) {
    case RowResult::Published:
    case RowResult::Awaiting:
        standing = {.posted = true, .age = std::chrono::system_clock::duration::zero()};
        break;
    case RowResult::Renewed:
        standing.age = std::chrono::system_clock::duration::zero();
        standing.due = false;
        break;
    case RowResult::Updated:
        standing.changed = false;
        break;
    case RowResult::Deleted:
        standing = {.posted = true, .deleted = true};
        break;
    default:
        break;
    }
    return at;
}

void BatchRows::showStanding(std::int16_t row, const PostingStanding& standing) {
    if (const auto at = positionOf(row))
        rows_[*at].standing = standing;
}

std::optional<std::size_t> BatchRows::rehearsed(std::int16_t row, const std::string& line,
                                                bool reachedTheEnd, Clock::time_point now) {
    const auto at = positionOf(row);
    if (!at)
        return at;
    rows_[*at].state = reachedTheEnd ? BatchRowState::Rehearsed : BatchRowState::Failed;
    rows_[*at].detail = line;
    ++endedThisBatch_;
    lastEnded_ = now;
    return at;
}

std::optional<std::size_t> BatchRows::evidenceSaved(std::int16_t row, const std::string& picture,
                                                    const std::string& markup) {
    const auto at = positionOf(row);
    if (at) {
        rows_[*at].picture = picture;
        rows_[*at].markup = markup;
    }
    return at;
}

BatchRows::Progress BatchRows::progress() const {
    Progress progress;
    progress.total = static_cast<int>(rows_.size());
    for (const BatchRow& row : rows_) {
        if (!isEnd(row.state))
            continue;
        ++progress.done;
        switch (row.state) {
        case BatchRowState::Published:
            ++progress.published;
            break;
        case BatchRowState::Failed:
            ++progress.failed;
            break;
        case BatchRowState::Skipped:
            ++progress.skipped;
            break;
        case BatchRowState::Awaiting:
            ++progress.awaiting;
            break;
        case BatchRowState::Rehearsed:
            ++progress.rehearsed;
            break;
        case BatchRowState::Renewed:
            ++progress.renewed;
            break;
        case BatchRowState::Updated:
            ++progress.updated;
            break;
        case BatchRowState::Deleted:
            ++progress.deleted;
            break;
        case BatchRowState::Waiting:
        case BatchRowState::Posting:
        case BatchRowState::WaitingForUser:
            break;
        }
    }
    if (endedThisBatch_ > 0) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(lastEnded_ - started_);
        progress.perRow = spent / endedThisBatch_;
        progress.left = *progress.perRow * (progress.total - progress.done);
    }
    return progress;
}

std::string BatchRows::progressText() const {
    const Progress p = progress();
    std::string text = std::to_string(p.done) + " of " + std::to_string(p.total) + " \u2014 ";
    // Published and failed are always told; the others once there are any.
    const struct {
        int count;
        const char* word;
        bool always;
    } counts[] = {{p.published, "published", true},  {p.awaiting, "awaiting", false},
                  {p.rehearsed, "rehearsed", false}, {p.renewed, "renewed", false},
                  {p.updated, "updated", false},     {p.deleted, "deleted", false},
                  {p.failed, "failed", true},        {p.skipped, "skipped", false}};
    bool first = true;
    for (const auto& [count, word, always] : counts) {
        if (count == 0 && !always)
            continue;
        text += (first ? "" : ", ") + std::to_string(count) + " " + word;
        first = false;
    }
    if (p.perRow)
        text += " \u00b7 " + durationText(*p.perRow) + " a row, about " + durationText(*p.left) +
                " left";
    return text;
}

std::string durationText(std::chrono::milliseconds duration) {
    const long long milliseconds = std::max<long long>(0, duration.count());
    if (milliseconds < 10000)
        return std::to_string(milliseconds / 1000) + "." +
               std::to_string(milliseconds % 1000 / 100) + " s";
    const long long total = milliseconds / 1000;
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const long long seconds = total % 60;
    if (hours > 0)
        return std::to_string(hours) + " h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) +
               " min";
    if (minutes > 0)
        return std::to_string(minutes) + " min " + std::to_string(seconds) + " s";
    return std::to_string(seconds) + " s";
}

} // namespace quillmoor
