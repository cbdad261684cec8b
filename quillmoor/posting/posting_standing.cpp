#include "posting_standing.h"

#include "flow_condition.h"
#include "posting_engine.h"
#include "text/json_text.h"
#include "workbook_source.h"

namespace quillmoor {
namespace {

// "12 min old", "5 h old", "3 days old": as coarse as a renewal's interval.
std::string ageText(std::chrono::system_clock::duration age) {
    using namespace std::chrono;
    const auto minutes = std::max<long long>(0, duration_cast<std::chrono::minutes>(age).count());
    if (minutes < 60)
        return std::to_string(minutes) + " min old";
    if (minutes < 48 * 60)
        return std::to_string(minutes / 60) + " h old";
    return std::to_string(minutes / (24 * 60)) + " days old";
}

} // namespace

std::chrono::minutes renewalInterval(const PostingEngine& engine) {
    return engine.flow().renewAfter.value_or(std::chrono::hours(48));
}

PostingStanding standingOf(const PostedRow* posted, const PostingRow& row, PostingEngine& engine,
                           const WorkbookSource& workbook,
                           std::chrono::system_clock::time_point now) {
    PostingStanding standing;
    if (posted == nullptr)
        return standing;
    standing.posted = true;
    standing.deleted = posted->deleted;
    standing.since = posted->since;
    // A time the record cannot tell leaves the site to say whether it is too early.
    standing.due = true;
    if (const auto since = text::readUtcTimestamp(posted->since)) {
        standing.age = now - *since;
        standing.due = *standing.age >= renewalInterval(engine);
    }
    standing.changed = engine.digestOf(row) != posted->digest;
    const auto column = workbook.headingColumn("Delete");
    standing.marked = column && conditionHolds(row.cell(*column).value_or(""));
    return standing;
}

std::string standingText(const PostingStanding& standing) {
    if (!standing.posted)
        return {};
    if (standing.deleted)
        return "deleted";
    std::string text = standing.age ? ageText(*standing.age) : "posted";
    const struct {
        bool PostingStanding::*flag;
        const char* words;
    } kFlags[] = {{&PostingStanding::due, "renewal due"},
                  {&PostingStanding::changed, "changed"},
                  {&PostingStanding::marked, "marked to delete"}};
    for (const auto& [flag, words] : kFlags)
        if (standing.*flag)
            text += std::string(" \u00b7 ") + words;
    return text;
}

} // namespace quillmoor
