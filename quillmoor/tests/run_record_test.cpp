/*
 * Tests the run record from single lines up to the ledger that writes them. recordLine and
 * readRecordLine turn an outcome into a line of JSON and back, and PublishedRows reads a list of
 * such lines to tell what became of each row. RowLedger appends the lines, marks and saves the
 * workbook and then tells its listeners, and here it works against in-memory record files and a
 * fake workbook. The order of lines matters throughout, since a later line can change what an
 * earlier one said about the same row.
 */
#include "fakes.h"
#include "row_ledger.h"
#include "run_record.h"

#include "text/json_text.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
using namespace std::chrono_literals;

// A complete published outcome that the tests change field by field. It begins at 2027-01-15
// 08:00:00 UTC and ends 42 seconds later.
RowOutcome publishedRow(std::int16_t row, std::string city = "Austin",
                        std::string email = "ann@example.com") {
    const std::chrono::system_clock::time_point start{1'800'000'000s};
    return {.result = RowResult::Published,
            .workbook = "/data/ads.xls",
            .row = row,
            .region = "Texas",
            .city = std::move(city),
            .email = std::move(email),
            .step = PostingStep::ConfirmationPage,
            .address = "http://site/confirmed",
            .started = start,
            .ended = start + 42s};
}

// The whole line is compared, so the order of the keys and the form of the times are fixed too.
// Later runs read these lines back, and a renamed key would make them unreadable.
TEST(RunRecord, OneLinePerRowWithEveryField) {
    RowOutcome outcome = publishedRow(3);
    EXPECT_EQ(recordLine(outcome),
              R"({"workbook":"/data/ads.xls","row":3,"region":"Texas","city":"Austin",)"
              R"("email":"ann@example.com","outcome":"published","step":"confirmation page",)"
              R"("reason":"","address":"http://site/confirmed","started":"2027-01-15T08:00:00Z",)"
              R"("ended":"2027-01-15T08:00:42Z"})");
    outcome.result = RowResult::Failed;
    // Quotes, a line break and a letter outside ASCII must survive the round trip. The line break
    // has to be escaped, as one row is one line of the file.
    outcome.city = "São \"Paulo\"\n";
    outcome.reason = "city page: no http(s) link with the text \"São\" on http://site/x";
    const auto read = readRecordLine(recordLine(outcome));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->city, outcome.city);
    EXPECT_EQ(read->result, RowResult::Failed);
    EXPECT_EQ(read->row, 3);
    EXPECT_EQ(read->ended, "2027-01-15T08:00:42Z");
}

// A bad line is passed over rather than stopping the read, so one torn line does not cost the rest
// of the record. The cases include row 0, row 40000, which is beyond the 16-bit limit of 32767, an
// outcome word that is not known and a line without its region.
TEST(RunRecord, LinesThatAreNoRowRecordAreSkipped) {
    const std::string good = recordLine(publishedRow(1));
    const std::string lines[] = {
        good.substr(0, good.size() / 2), // torn by a sudden stop
        "",
        "not json",
        R"({"workbook":"/a","row":0,"region":"","city":"","email":"","outcome":"published","ended":""})",
        R"({"workbook":"/a","row":40000,"region":"","city":"","email":"","outcome":"published","ended":""})",
        R"({"workbook":"/a","row":1,"region":"","city":"","email":"","outcome":"posted","ended":""})",
        R"({"workbook":"/a","row":1,"city":"","email":"","outcome":"published","ended":""})",
    };
    for (const auto& line : lines)
        EXPECT_FALSE(readRecordLine(line)) << line;
    // The whole line is accepted, so it is the cut that makes its first half unreadable.
    EXPECT_TRUE(readRecordLine(good));
}

// A row counts as published only while workbook, row, region, city and e-mail are all the same as
// recorded. If a cell has changed since, the row number now holds a different ad.
TEST(RunRecord, PublishedRowsMatchWorkbookRowAndTheCellsTheyHoldNow) {
    RowOutcome failed = publishedRow(2, "Dallas", "bob@example.com");
    failed.result = RowResult::Failed;
    RowOutcome elsewhere = publishedRow(4);
    elsewhere.workbook = "/data/other.xls";
    const PublishedRows rows({recordLine(publishedRow(1)), "garbage", recordLine(failed),
                              recordLine(publishedRow(3, "Waco")), recordLine(elsewhere)});
    EXPECT_NE(rows.find("/data/ads.xls", 1, "Texas", "Austin", "ann@example.com"), nullptr);
    EXPECT_EQ(rows.find("/data/ads.xls", 1, "Texas", "Austin", "amy@example.com"), nullptr);
    EXPECT_EQ(rows.find("/data/ads.xls", 1, "Ohio", "Austin", "ann@example.com"), nullptr);
    EXPECT_EQ(rows.find("/data/ads.xls", 2, "Texas", "Dallas", "bob@example.com"), nullptr);
    EXPECT_EQ(rows.find("/data/other.xls", 1, "Texas", "Austin", "ann@example.com"), nullptr);

    const auto summary = rows.summary("/data/ads.xls");
    ASSERT_TRUE(summary);
    // Rows 1 and 3 count; the failed row 2 and the row of the other workbook do not.
    EXPECT_EQ(summary->rows, 2);
    EXPECT_EQ(summary->highestRow, 3);
    EXPECT_EQ(summary->last.city, "Waco");
    EXPECT_FALSE(rows.summary("/data/none.xls"));
}

// A row is unconfirmed when a publishing line stands for it and nothing later settles whether the
// press took effect. Such a row may be on the site already, so it must be told apart from one that
// plainly failed.
TEST(RunRecord, ARowWhoseLastWordIsThatItIsBeingPublishedIsUnconfirmed) {
    // The images page is the default step, as that is where the publishing line is written. A
    // failure there means the button was not pressed, which settles the matter.
    const auto line = [](RowResult result, std::string email = "ann@example.com",
                         PostingStep step = PostingStep::ImagesPage) {
        RowOutcome outcome = publishedRow(1, "Austin", std::move(email));
        outcome.result = result;
        outcome.step = step;
        return recordLine(outcome);
    };
    // A failure at the confirmation page: the press was made, but its answer did not come.
    const std::string unanswered =
        line(RowResult::Failed, "ann@example.com", PostingStep::ConfirmationPage);
    using enum RowResult;
    // Written before this kind of line existed: no "address" either.
    const std::string older =
        R"({"workbook":"/data/ads.xls","row":1,"region":"Texas","city":"Austin",)"
        R"("email":"ann@example.com","outcome":"published","ended":"2026-12-14T20:04:38Z"})";
    // After a publishing line, Published confirms it and a failure at the images page clears it. A
    // failure at the confirmation page, a skip or a torn line leaves it open. An unanswered
    // failure without a publishing line is not enough, and an earlier Published line for the same
    // cells outweighs a later open press.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        bool published;
        bool unconfirmed;
    } rows[] = {
        {"killed after the press", {line(Publishing)}, false, true},
        {"confirmed", {line(Publishing), line(Published)}, true, false},
        {"no press: the button was missing", {line(Publishing), line(Failed)}, false, false},
        {"the answer to the press never came", {line(Publishing), unanswered}, false, true},
        {"no answer, and no press on record", {unanswered}, false, false},
        {"skipped by a resume since", {line(Publishing), line(Skipped)}, false, true},
        {"a retry killed after the press", {line(Failed), line(Publishing)}, false, true},
        {"a line torn after it", {line(Publishing), line(Failed).substr(0, 20)}, false, true},
        {"pressed for other cells", {line(Publishing, "amy@example.com")}, false, false},
        {"an older record", {older}, true, false},
        {"an older record, reposted and killed", {older, line(Publishing)}, true, false},
    };
    for (const auto& row : rows) {
        const PublishedRows record(row.lines);
        // Takes a pointer to the lookup method, so that both lookups are asked with exactly the
        // same row and cells.
        const auto find = [&](auto member) {
            return (record.*member)("/data/ads.xls", 1, "Texas", "Austin", "ann@example.com") !=
                   nullptr;
        };
        EXPECT_EQ(find(&PublishedRows::find), row.published) << row.what;
        EXPECT_EQ(find(&PublishedRows::findUnconfirmed), row.unconfirmed) << row.what;
    }
}

// Holds references to the fixture's lines and switch. What was written therefore outlasts this
// object, and a test can break the file after the ledger has opened it.
class FakeRecordFile final : public RecordFile {
public:
    explicit FakeRecordFile(std::vector<std::string>& lines, bool& broken)
        : lines_(lines), broken_(broken) {}
    void append(const std::string& line) override {
        // Throws before storing, so a failed append leaves no line behind.
        if (broken_)
            throw RecordError("No space left on device");
        lines_.push_back(line);
    }
    std::vector<std::string> readLines() override { return lines_; }

private:
    std::vector<std::string>& lines_;
    bool& broken_;
};

struct LedgerFixture : ::testing::Test {
    LedgerFixture() {
        engine.startable->files["/data/ads.xls"] = book;
        controls.texts[TextControl::WorkbookLocation] = "/data/ads.xls";
        workbook.useColumns(1, 2);
        workbook.OpenWorkbook(1);
        // Notes the state of the disk at the moment of the call: how many lines the record holds
        // and how often the workbook was saved. That is how the tests prove the order of writing
        // and telling.
        ledger.listen([this](const RowOutcome& outcome, bool durable) {
            heard.push_back(
                {outcome.row, durable, files["/data/ads.xls.quillmoor.jsonl"].size(), book->saves});
        });
    }

    // One call of the listener. The defaulted comparison lets a test compare the whole list of
    // calls at once.
    struct Heard {
        int row;
        bool durable;
        std::size_t linesOnDisk;
        int saves;
        bool operator==(const Heard&) const = default;
    };

    FakeEngine engine;
    RecordingMessages messages;
    FakeControls controls;
    std::shared_ptr<FakeWorkbook> book = std::make_shared<FakeWorkbook>();
    WorkbookSource workbook{engine, messages, controls};
    // The contents of each record file by path. A map is needed because the fake files keep
    // references to these vectors, and adding another path leaves references into a map valid.
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string> opened;
    bool broken = false;
    // Declared after the files, the list of opened paths and the switch that its opener uses, so
    // it is made after them and destroyed before them.
    RowLedger ledger{workbook, messages, [this](const std::string& path) {
                         opened.push_back(path);
                         return std::make_unique<FakeRecordFile>(files[path], broken);
                     }};
    std::vector<Heard> heard;
};

// For row 1 the listener already finds one line and one save, and for row 2 two of each. Had it
// been told earlier, the counts would be behind.
TEST_F(LedgerFixture, TheRecordAndTheWorkbookAreOnDiskBeforeAnyoneHears) {
    ledger.rowEnded(publishedRow(1));
    RowOutcome skipped = publishedRow(2);
    skipped.result = RowResult::Skipped;
    ledger.rowEnded(skipped);
    // A skipped row is stored too: a resumed run marks it again.
    EXPECT_EQ(heard, (std::vector<Heard>{{1, true, 1, 1}, {2, true, 2, 2}}));
    // The path is the workbook's own with a suffix, and the file is opened once for both rows.
    EXPECT_EQ(opened, (std::vector<std::string>{"/data/ads.xls.quillmoor.jsonl"}));
    EXPECT_TRUE(messages.shown.empty());
}

// Before the press only the record is written: no listener is told and the workbook is not saved,
// because the row has not ended.
TEST_F(LedgerFixture, BeingPublishedIsOnDiskAloneAndAnUnconfirmedSkipSaysSoInTheStatusCell) {
    AdColumns columns;
    columns.set(AdField::Status, 3);
    workbook.useAdColumns(columns);
    RowOutcome pressed = publishedRow(1);
    pressed.result = RowResult::Publishing;
    pressed.address.clear();
    // The answer decides whether the button may be pressed, so true must mean that the line has
    // been stored.
    EXPECT_TRUE(ledger.rowPublishing(pressed));
    EXPECT_EQ(files["/data/ads.xls.quillmoor.jsonl"].size(), 1u);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(book->saves, 0);

    // A skip with a reason writes it to the status cell; the one below has no reason and leaves
    // its cell as it was.
    RowOutcome skipped = pressed;
    skipped.result = RowResult::Skipped;
    skipped.reason = "may have been published";
    ledger.rowEnded(skipped);
    EXPECT_EQ(book->sheets[0]->cellText(1, 3), "skipped: may have been published");
    // One skipped as published keeps what its publication wrote.
    RowOutcome published = publishedRow(2);
    published.result = RowResult::Skipped;
    ledger.rowEnded(published);
    EXPECT_EQ(book->sheets[0]->cellText(2, 3), "");

    broken = true;
    // The failed write is answered with false as well as shown, so the caller can hold back the
    // press.
    EXPECT_FALSE(ledger.rowPublishing(pressed));
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Losing the record does not stop the workbook from being saved: the listener sees no line but one
// save, and the row is not durable because both are required.
TEST_F(LedgerFixture, ARecordThatCannotBeWrittenIsToldAndTheRowIsNotDurable) {
    broken = true;
    ledger.rowEnded(publishedRow(1));
    EXPECT_EQ(heard, (std::vector<Heard>{{1, false, 0, 1}}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Error! The run record /data/ads.xls.quillmoor.jsonl cannot "
                                      "be written: No space left on device");
}

// The reverse case: the line is in the record, but the save failed, so the row is again not
// durable.
TEST_F(LedgerFixture, AWorkbookThatCannotBeStoredMakesTheRowNotDurable) {
    book->failSave = true;
    ledger.rowEnded(publishedRow(1));
    EXPECT_EQ(heard, (std::vector<Heard>{{1, false, 1, 0}}));
    EXPECT_EQ(messages.shown.at(0).text, "Error! 1004 Document is read-only");
}

// A path given to the ledger replaces the one derived from the workbook. Rows of both workbooks go
// into one file, which is why each line carries its workbook and a lookup must name it.
TEST_F(LedgerFixture, ANamedRecordServesEveryWorkbook) {
    RowLedger named{workbook, messages,
                    [this](const std::string& path) {
                        opened.push_back(path);
                        return std::make_unique<FakeRecordFile>(files[path], broken);
                    },
                    "/runs/all.jsonl"};
    named.rowEnded(publishedRow(1));
    RowOutcome other = publishedRow(1);
    other.workbook = "/data/other.xls";
    named.rowEnded(other);
    EXPECT_EQ(files["/runs/all.jsonl"].size(), 2u);
    // One opening, although the rows belong to two workbooks.
    EXPECT_EQ(opened, (std::vector<std::string>{"/runs/all.jsonl"}));
    EXPECT_NE(named.publishedRows("/data/other.xls")
                  .find("/data/other.xls", 1, "Texas", "Austin", "ann@example.com"),
              nullptr);
}

} // namespace

namespace {

using namespace quillmoor;
using namespace std::chrono_literals;

// What "retry failed rows" posts: the rows whose last word is a failure,
// whatever their cells held then, in row order; skips say nothing new.
TEST(RunRecord, TheRowsWhoseLastWordIsAFailureAreTheOnesToRetry) {
    // Only failures get a reason, so the check on row 2 below can tell that its failure, and not
    // the later skip, is the last word.
    const auto line = [](std::int16_t row, RowResult result, std::string city = "Austin") {
        RowOutcome outcome = publishedRow(row, std::move(city));
        outcome.result = result;
        outcome.reason = result == RowResult::Failed ? "region page: no link" : "";
        return recordLine(outcome);
    };
    using enum RowResult;
    // Given out of row order on purpose, since the list of rows to retry is expected sorted.
    const PublishedRows record({
        line(4, Failed), line(2, Failed), line(3, Failed),
        line(3, Published),                            // retried since, and out
        line(5, Published), line(5, Failed, "Dallas"), // the row's cells changed, then it failed
        line(2, Skipped), line(6, Publishing), // no end yet: its last word is the one before
    });
    // Row 3 is out because it was published after failing. Row 5 is in although its failure was
    // recorded for another city, since the row number decides here and not the cells.
    EXPECT_EQ(record.failedRows("/data/ads.xls"), (std::vector<std::int16_t>{2, 4, 5}));
    EXPECT_TRUE(record.failedRows("/data/other.xls").empty());
    ASSERT_NE(record.lastWord("/data/ads.xls", 2), nullptr);
    EXPECT_EQ(record.lastWord("/data/ads.xls", 2)->reason, "region page: no link");
    // A publishing line is not an end, and row 6 has no other line, so there is no last word to
    // give.
    EXPECT_EQ(record.lastWord("/data/ads.xls", 6), nullptr);
}

} // namespace

namespace {

using namespace quillmoor;

// What the record says of a posting out: the times that make a renewal due,
// the digest that tells a change, whether it was deleted.
TEST(RunRecord, APostingsLifeIsReadFromItsLinesInOrder) {
    // The time is given as text and dereferenced without a check, so each timestamp in the table
    // must be well formed. An empty task means an ordinary posting.
    const auto line = [](RowResult result, const char* ended, const char* digest = "",
                         const char* task = "") {
        RowOutcome outcome{.result = result,
                           .workbook = "/data/ads.xls",
                           .row = 2,
                           .region = "Texas",
                           .city = "Austin",
                           .email = "ann@example.com",
                           .address = "http://site/d/7000000001.html",
                           .ended = *text::readUtcTimestamp(ended),
                           .task = task,
                           .digest = digest};
        return recordLine(outcome);
    };
    using enum RowResult;
    // In the third case the renewal moves the time from 1 to 3 January, while the failed renewal
    // and the edit after it do not. The edit replaces digest d1 with d2, and the renewal's empty
    // digest had left d1 in place. Deletion sets the flag and keeps the address, time and digest.
    const struct {
        std::vector<std::string> lines;
        std::optional<PostedRow> posted;
    } rows[] = {
        {{}, std::nullopt},
        {{line(Failed, "2027-01-01T09:00:00Z")}, std::nullopt},
        {{line(Published, "2027-01-01T09:00:00Z", "d1")},
         PostedRow{"http://site/d/7000000001.html", "2027-01-01T09:00:00Z", "d1", false}},
        {{line(Published, "2027-01-01T09:00:00Z", "d1"),
          line(Renewed, "2027-01-03T09:00:00Z", "", "renew"),
          line(Failed, "2027-01-04T09:00:00Z", "", "renew"),
          line(Updated, "2027-01-05T09:00:00Z", "d2", "edit")},
         PostedRow{"http://site/d/7000000001.html", "2027-01-03T09:00:00Z", "d2", false}},
        {{line(Published, "2027-01-01T09:00:00Z", "d1"),
          line(Deleted, "2027-01-02T09:00:00Z", "", "delete")},
         PostedRow{"http://site/d/7000000001.html", "2027-01-01T09:00:00Z", "d1", true}},
    };
    for (const auto& row : rows) {
        const PublishedRows record(row.lines);
        const PostedRow* posted = record.posted("/data/ads.xls", 2);
        // Stops the test if only one side has a posting, so neither is dereferenced when it is
        // empty.
        ASSERT_EQ(posted != nullptr, row.posted.has_value());
        if (posted == nullptr)
            continue;
        EXPECT_EQ((std::tuple{posted->address, posted->since, posted->digest, posted->deleted}),
                  (std::tuple{row.posted->address, row.posted->since, row.posted->digest,
                              row.posted->deleted}));
    }
    // A task's failure is the row's last word, with its task, for a retry.
    const PublishedRows failed({line(Published, "2027-01-01T09:00:00Z", "d1"),
                                line(Failed, "2027-01-04T09:00:00Z", "", "renew")});
    // The failed renewal puts the row on the retry list although its posting was published, and
    // the task kept with it tells a retry to renew rather than post again.
    EXPECT_EQ(failed.failedRows("/data/ads.xls"), std::vector<std::int16_t>{2});
    EXPECT_EQ(failed.lastWord("/data/ads.xls", 2)->task, "renew");
    // A posting's line keeps to the keys it always had.
    EXPECT_EQ(line(Failed, "2027-01-04T09:00:00Z").find("task"), std::string::npos);
}

} // namespace
