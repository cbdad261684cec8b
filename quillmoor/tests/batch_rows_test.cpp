// The rows panel's model of a batch: each row's status as events come, and
// the progress line.
#include "batch_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace std::chrono_literals;

std::vector<BatchRow> fourRows() {
    return {{.row = 2, .place = "Texas > Austin", .title = "Sofa"},
            {.row = 3, .place = "Texas > Atlantis", .title = "Table"},
            {.row = 4, .place = "Ontario > Toronto", .title = "Lamp"},
            {.row = 5, .place = "California > San Diego", .title = "Chair"}};
}

RowOutcome outcome(std::int16_t row, RowResult result, std::string reason = {}) {
    return {.result = result,
            .row = row,
            .reason = std::move(reason),
            .address = result == RowResult::Published ? "http://site/posting/1" : "",
            .ended = std::chrono::system_clock::time_point{1'800'000'000s}};
}

TEST(BatchRows, EachRowSaysWhereItStandsAndTheProgressLineCounts) {
    BatchRows batch;
    const BatchRows::Clock::time_point start{};
    batch.reset(fourRows(), start);
    EXPECT_EQ(batch.progressText(), "0 of 4 \u2014 0 published, 0 failed");

    const struct {
        std::function<std::optional<std::size_t>()> event;
        std::size_t position;
        std::string status;
    } steps[] = {
        {[&] { return batch.started(2); }, 0, "posting"},
        {[&] { return batch.reached(2, "area page"); }, 0, "posting: area page"},
        {[&] { return batch.leftToUser(2, "4 min 59 s left"); }, 0,
         "waiting for you: 4 min 59 s left"},
        {[&] { return batch.ended(outcome(2, RowResult::Publishing), start + 5s); }, 0,
         "waiting for you: 4 min 59 s left"},
        {[&] { return batch.ended(outcome(2, RowResult::Published), start + 10s); }, 0,
         "published 2027-01-15T08:00:00Z http://site/posting/1"},
        // What a page tells after its row ended changes nothing.
        {[&] { return batch.reached(2, "home page"); }, 0,
         "published 2027-01-15T08:00:00Z http://site/posting/1"},
        {[&] { return batch.ended(outcome(3, RowResult::Failed, "no link"), start + 20s); }, 1,
         "failed: no link"},
    };
    for (const auto& step : steps) {
        const auto at = step.event();
        ASSERT_EQ(at, step.position);
        EXPECT_EQ(batchRowStatus(batch.rows()[*at]), step.status);
    }
    EXPECT_EQ(batch.progressText(),
              "2 of 4 \u2014 1 published, 1 failed \u00b7 10 s a row, about 20 s left");
    EXPECT_FALSE(batch.started(99)); // not a row of this batch
}

TEST(BatchRows, TheRecordsLastWordShowsBeforeTheBatchBegins) {
    RowOutcome failed = outcome(3, RowResult::Failed, "region page: no link");
    failed.workbook = "/data/ads.xlsx";
    RowOutcome published = outcome(4, RowResult::Published);
    published.workbook = "/data/ads.xlsx";
    const PublishedRows record({recordLine(failed), recordLine(published)});
    BatchRows batch;
    batch.reset(fourRows(), {});
    batch.showRecorded(record, "/data/ads.xlsx");
    std::vector<std::string> statuses;
    for (const BatchRow& row : batch.rows())
        statuses.push_back(batchRowStatus(row));
    EXPECT_EQ(statuses, (std::vector<std::string>{
                            "waiting", "failed: region page: no link",
                            "published 2027-01-15T08:00:00Z http://site/posting/1", "waiting"}));
    // Told, but not done by this batch: no time per row yet.
    EXPECT_EQ(batch.progressText(), "2 of 4 \u2014 1 published, 1 failed");
}

TEST(BatchRows, DurationsReadAsAUserSaysThem) {
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } rows[] = {{0ms, "0.0 s"}, {480ms, "0.4 s"},     {9999ms, "9.9 s"},    {10s, "10 s"},
                {59s, "59 s"},  {224s, "3 min 44 s"}, {3720s, "1 h 02 min"}};
    for (const auto& row : rows)
        EXPECT_EQ(durationText(row.duration), row.text);
}

} // namespace

TEST(BatchRows, EachPostingShowsItsAgeAndWhatTheTasksWouldDoAndEachOutcomeChangesThat) {
    const PostingStanding out{.posted = true, .age = 49h, .due = true};
    const struct {
        PostingStanding standing;
        std::string text;
    } shown[] = {
        {{}, ""},
        {{.posted = true}, "posted"},
        {{.posted = true, .age = 12min}, "12 min old"},
        {{.posted = true, .age = 47h + 59min, .changed = true}, "47 h old \u00b7 changed"},
        {{.posted = true, .age = 72h, .due = true, .changed = true, .marked = true},
         "3 days old \u00b7 renewal due \u00b7 changed \u00b7 marked to delete"},
        {{.posted = true, .deleted = true, .marked = true}, "deleted"},
    };
    for (const auto& [standing, text] : shown)
        EXPECT_EQ(standingText(standing), text);

    const struct {
        RowResult result;
        std::string text;
    } outcomes[] = {
        {RowResult::Renewed, "0 min old \u00b7 changed"}, // a renewal changes no value
        {RowResult::Updated, "2 days old \u00b7 renewal due"},
        {RowResult::Deleted, "deleted"},
        {RowResult::Failed, "2 days old \u00b7 renewal due \u00b7 changed"},
        {RowResult::Published, "0 min old"},
        {RowResult::Awaiting, "0 min old"}, // posted, as the record has it
    };
    for (const auto& [result, text] : outcomes) {
        BatchRows batch;
        batch.reset(fourRows(), {});
        PostingStanding standing = out;
        standing.changed = true;
        batch.showStanding(2, standing);
        batch.ended(outcome(2, result), {});
        EXPECT_EQ(standingText(batch.rows()[0].standing), text) << resultName(result);
    }
}
