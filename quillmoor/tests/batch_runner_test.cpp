// The batch's rules: which rows a batch posts, what it records and how it
// exits, over the real engine with the page, the workbook and the clock in
// memory. A small site answers each page the engine asks for.
#include "batch_runner.h"
#include "fake_pages.h"
#include "posting_rig.h"
#include "run_record.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
using namespace std::chrono_literals;

// F2 opens the posting; its form reads the row and publishes; the site
// answers with its thanks, or that it takes no more, or a page the flow
// does not know; some rows ask for the verification word.
const char* const kFlow = R"(flow: batch
start:
  - follow link: create a posting
pages:
  - page: form
    when:
      address: "*?s=edit"
    do:
      - read city
      - read e-mail
      - leave to user when: verificationWord
      - press: publish
        by: value
        publishes: true
  - page: thanks
    when:
      holds text: thanks for posting
    outcome: published
  - page: limit
    when:
      address: "*?s=limit"
    outcome: limited
manage page: "/manage/{Posting ID}"
renew after: 48 hours
renew:
  - page: renewed
    when:
      holds text: has been renewed
    outcome: renewed
  - page: too early
    when:
      holds element: p.error
    outcome: refused
    words: p.error
  - page: manage
    when:
      address: "*/manage/*"
    do:
      - press: Renew
        publishes: true
edit:
  - page: manage
    when:
      address: "*/manage/*"
    do:
      - press: Edit
delete:
  - page: deleted
    when:
      holds text: has been deleted
    outcome: deleted
  - page: manage
    when:
      address: "*/manage/*"
    do:
      - press: Delete
        publishes: true
)";

const std::string kWorkbook = "/data/ads.xls";

struct MemoryRecord final : RecordFile {
    explicit MemoryRecord(std::vector<std::string>& kept) : lines(kept) {}
    void append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> readLines() override { return lines; }
    std::vector<std::string>& lines;
};

// What a row does on the site (column C of its row).
enum class Fate { Published, Unknown, Limit, Word };

std::string recorded(RowResult result, std::int16_t row, const std::string& city,
                     const std::string& email) {
    return recordLine({.result = result,
                       .workbook = kWorkbook,
                       .row = row,
                       .region = "Texas",
                       .city = city,
                       .email = email,
                       .ended = std::chrono::system_clock::time_point(1'800'000'000s)});
}

struct BatchRig : BatchHost, BatchClock {
    explicit BatchRig(std::map<std::int16_t, Fate> rows, const char* flow = kFlow)
        : flowText(flow), fates(std::move(rows)) {
        spreadsheets.startable->files[kWorkbook] = book;
        controls.texts[TextControl::WorkbookLocation] = kWorkbook;
        controls.texts[TextControl::Title] = "Oak sofa";
        sheet().cells = {{{1, 1}, "City"}, {{1, 2}, "E-mail"}, {{1, 3}, "Fate"}};
        for (const auto& [row, fate] : fates) {
            sheet().cells[{row, 1}] = "Texas > City" + std::to_string(row);
            sheet().cells[{row, 2}] = "r" + std::to_string(row) + "@example.com";
        }
        posting.onWindowLoad();
        workbook.useColumns(1, 2);
        workbook.OpenWorkbook(1);
        workbook.findAdColumns(2, {});
        posting.placeAt(2);
        settle();
    }
    FakeWorksheet& sheet() { return *book->sheets[0]; }

    // BatchHost
    PostingEngine& engine() override { return posting; }
    void post(PostingRow row, PostingMode mode) override {
        posting.startPosting(std::move(row), mode);
    }
    void postTask(PostingRow row, FlowTask task, const std::string& address,
                  PostingMode mode) override {
        posting.startTask(std::move(row), task, address, mode);
    }
    void leave(const std::string& reason) override { posting.leavePosting(reason); }
    void keepEvidence(std::int16_t row, const std::string& page, bool failure,
                      std::function<void()> done) override {
        (failure ? evidence : kept).push_back("row " + std::to_string(row) + " " + page);
        later(0ms, std::move(done));
    }
    void tell(const std::string& line) override { told.push_back(line); }
    void waiting(const std::string& activity) override { waits.push_back(activity); }
    void ended(const BatchEnd& batchEnd) override { end = batchEnd; }
    // BatchClock
    std::chrono::steady_clock::time_point now() const override { return clock; }
    std::chrono::system_clock::time_point wallTime() const override { return wall; }
    void callLater(std::chrono::milliseconds delay, std::function<void()> call) override {
        later(delay, std::move(call));
    }
    void later(std::chrono::milliseconds delay, std::function<void()> call) {
        due.emplace(clock + delay, std::move(call));
    }

    // Runs what is due and answers what the engine asked of the site, until
    // nothing is left to do now.
    void settle() {
        for (int turn = 0; turn < 10000; ++turn)
            if (!runDue() && !answer())
                return;
        ADD_FAILURE() << "the batch did not settle";
    }
    void advance(std::chrono::milliseconds by) {
        const auto until = clock + by;
        while (!due.empty() && due.begin()->first <= until) {
            clock = std::max(clock, due.begin()->first);
            settle();
        }
        clock = until;
        settle();
    }
    bool runDue() {
        if (due.empty() || due.begin()->first > clock)
            return false;
        auto call = std::move(due.begin()->second);
        due.erase(due.begin());
        if (call)
            call();
        return true;
    }
    // The site: a page for each address asked for, the outcome for a press.
    bool answer() {
        if (browser.looksAsked > looksAnswered) {
            ++looksAnswered;
            posting.onPageLooked();
            return true;
        }
        if (form && !answered && form->at(form->length() - 1).clicks > 0) {
            answered = true;
            const Fate fate = fates[formRow];
            if (fate == Fate::Limit) {
                show(emptyPage(), "http://site/k/1?s=limit");
                return true;
            }
            auto thanks = emptyPage();
            thanks->pageText = "thanks for posting";
            show(thanks, "http://site/d/" + std::to_string(formRow) + ".html");
            published.push_back(formRow);
            return true;
        }
        if (manage && !answered) {
            // The manage page's buttons: Renew, Edit, Delete.
            for (int button = 0; button < 3; ++button)
                if (manage->at(button).clicks > 0) {
                    answered = true;
                    const std::string at = "http://site/manage/" + std::to_string(manageRow);
                    auto page = emptyPage();
                    if (button == 0 && renewRefused) {
                        page->add({.tag = "P", .text = "too early to renew", .className = "error"});
                    } else if (button == 0) {
                        page->pageText = "This posting has been renewed.";
                        renewed.push_back(manageRow);
                    } else if (button == 2) {
                        page->pageText = "This posting has been deleted.";
                        deleted.push_back(manageRow);
                    }
                    if (button == 1)
                        browser.navigate("http://site/k/1?s=edit"); // into the posting's form
                    else
                        show(page, at);
                    return true;
                }
        }
        if (browser.navigations.size() <= navigationsAnswered)
            return false;
        const std::string address = browser.navigations[navigationsAnswered++];
        if (address == "http://site/") {
            form.reset();
            manage.reset();
            show(linkPage("create a posting", "http://site/post"), address);
        } else if (address.starts_with("http://site/manage/")) {
            manageRow = static_cast<std::int16_t>(std::stoi(address.substr(19)));
            manage = std::make_shared<FakeDocument>();
            for (const char* caption : {"Renew", "Edit", "Delete"})
                manage->add({.tag = "BUTTON", .name = "go", .text = caption});
            form.reset();
            answered = false;
            show(manage, address);
        } else {
            manage.reset();
            formRow = posting.currentRow();
            form = std::make_shared<FakeDocument>();
            if (fates[formRow] == Fate::Word)
                form->add({.tag = "INPUT", .name = "verificationWord"});
            form->add({.tag = "BUTTON", .name = "go", .value = "publish", .text = "publish"});
            answered = false;
            show(form, fates[formRow] == Fate::Unknown ? "http://site/k/1?s=odd"
                                                       : "http://site/k/1?s=edit");
        }
        return true;
    }
    void show(Page page, std::string address) {
        browser.show(std::move(page), std::move(address));
        posting.onDocumentComplete();
    }
    std::vector<std::string> outcomes() const {
        std::vector<std::string> found;
        for (const std::string& line : record)
            if (const auto read = readRecordLine(line);
                read && read->result != RowResult::Publishing)
                found.push_back(std::string(resultName(read->result)) + " " +
                                std::to_string(read->row));
        return found;
    }

    const char* flowText;
    std::map<std::int16_t, Fate> fates;
    std::vector<std::string> record;
    FakeBrowser browser;
    FakeControls controls;
    RecordingMessages messages;
    FakeEngine spreadsheets;
    std::shared_ptr<FakeWorkbook> book = std::make_shared<FakeWorkbook>();
    WorkbookSource workbook{spreadsheets, messages, controls};
    RowLedger ledger{workbook, messages,
                     [this](const std::string&) { return std::make_unique<MemoryRecord>(record); }};
    IcuCaseMapping upperCase;
    PostingState state;
    BatchRunner runner{*this, *this, workbook, ledger};
    PostingEngine posting{
        state,
        browser,
        controls,
        workbook,
        upperCase,
        "http://site/",
        PostingEvents{
            .stepFailed =
                [this](const StepFailure& failure) {
                    if (posting.rehearsing())
                        runner.rehearsalEnded(failure.row, "failed " + failure.reason, false);
                    runner.stepFailed(failure);
                },
            .rowEnded = [this](const RowOutcome& outcome) { ledger.rowEnded(outcome); },
            .publishing =
                [this](const RowOutcome& outcome) { return ledger.rowPublishing(outcome); },
            .pageReached = [this](std::int16_t row,
                                  const std::string& page) { runner.pageReached(row, page); },
            .keepPage =
                [this](std::int16_t row, const std::string& page, std::function<void()> goOn) {
                    runner.keepPage(row, page, std::move(goOn));
                },
            .leftToUser = [this](std::int16_t row) { runner.leftToUser(row); },
            .rehearsalEnded =
                [this](std::int16_t row, const std::string& before) {
                    runner.rehearsalEnded(row, "row " + std::to_string(row) + " before " + before,
                                          true);
                },
            .homeReached = [this] { runner.homeReached(); }},
        AfterStepFailure::HoldPosting,
        [] { return std::chrono::system_clock::time_point(1'800'000'000s); },
        flowOf(flowText)};

    std::chrono::steady_clock::time_point clock{};
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due;
    std::vector<std::string> told;
    std::vector<std::string> waits;
    std::vector<std::string> evidence;
    std::vector<std::string> kept;
    std::optional<BatchEnd> end;
    std::vector<std::int16_t> published;
    Page form;
    std::int16_t formRow = 0;
    // The manage page shown, whose row, and what the site did with the rows' postings.
    Page manage;
    std::int16_t manageRow = 0;
    bool renewRefused = false;
    std::vector<std::int16_t> renewed;
    std::vector<std::int16_t> deleted;
    std::chrono::system_clock::time_point wall{1'800'000'000s};
    bool answered = false;
    std::size_t navigationsAnswered = 0;
    int looksAnswered = 0;
};

TEST(BatchRunner, EachBatchPostsTheRowsItsRulesSayAndExitsAsTheyEnded) {
    const auto P = Fate::Published;
    const struct {
        const char* what;
        std::map<std::int16_t, Fate> rows;
        BatchSettings settings;
        std::vector<std::string> recordBefore;
        std::vector<std::int16_t> published;
        std::vector<std::string> outcomes; // the record's lines this batch added
        int exitCode;
        std::string summary;
    } batches[] = {
        {"a failure goes on with the next row",
         {{2, P}, {3, Fate::Unknown}, {4, P}},
         {},
         {},
         {2, 4},
         {"published 2", "failed 3", "published 4"},
         kExitRowFailed,
         "done: 2 published, 1 failed, 0 skipped"},
        {"a failure with stop ends the batch",
         {{2, P}, {3, Fate::Unknown}, {4, P}},
         {.onFailure = OnFailure::Stop},
         {},
         {2},
         {"published 2", "failed 3"},
         kExitRowFailed,
         "done: 1 published, 1 failed, 0 skipped"},
        {"the site's limit ends the batch",
         {{2, P}, {3, Fate::Limit}, {4, P}},
         {},
         {},
         {2},
         {"published 2", "failed 3"},
         kExitRowFailed,
         "done: 1 published, 1 failed, 0 skipped"},
        {"resume skips the published, the awaiting and the unconfirmed",
         {{2, P}, {3, P}, {4, P}, {5, P}},
         {.resume = true},
         {recorded(RowResult::Published, 2, "City2", "r2@example.com"),
          recorded(RowResult::Awaiting, 3, "City3", "r3@example.com"),
          recorded(RowResult::Publishing, 4, "City4", "r4@example.com")},
         {5},
         {"skipped 2", "skipped 3", "skipped 4", "published 5"},
         kExitAllPosted,
         "done: 1 published, 0 failed, 3 skipped"},
        {"resume posts a row whose cells changed since",
         {{2, P}},
         {.resume = true},
         {recorded(RowResult::Published, 2, "Elsewhere", "r2@example.com")},
         {2},
         {"published 2"},
         kExitAllPosted,
         "done: 1 published, 0 failed, 0 skipped"},
        {"--repost-unconfirmed posts the unconfirmed again",
         {{2, P}, {3, P}},
         {.resume = true, .repostUnconfirmed = true},
         {recorded(RowResult::Publishing, 2, "City2", "r2@example.com")},
         {2, 3},
         {"published 2", "published 3"},
         kExitAllPosted,
         "done: 2 published, 0 failed, 0 skipped"},
        {"retry posts the failed rows again, in row order",
         {{2, P}, {3, P}, {4, P}, {5, P}},
         {.resume = true, .retryFailed = true},
         {recorded(RowResult::Failed, 4, "City4", "r4@example.com"),
          recorded(RowResult::Failed, 2, "City2", "r2@example.com"),
          recorded(RowResult::Published, 3, "City3", "r3@example.com")},
         {2, 4},
         {"published 2", "published 4"},
         kExitAllPosted,
         "done: 2 published, 0 failed, 0 skipped"},
        {"a rehearsal publishes and records nothing",
         {{2, P}, {3, Fate::Unknown}, {4, P}},
         {.rehearse = true},
         {},
         {},
         {},
         kExitRowFailed,
         "done: 2 rehearsed, 1 failed"},
    };
    for (const auto& batch : batches) {
        SCOPED_TRACE(batch.what);
        BatchRig rig(batch.rows);
        rig.record = batch.recordBefore;
        const std::size_t before = rig.outcomes().size();
        rig.runner.start(batch.settings);
        rig.settle();
        ASSERT_TRUE(rig.end) << (rig.told.empty() ? "" : rig.told.back());
        EXPECT_FALSE(rig.runner.running());
        EXPECT_EQ(rig.published, batch.published);
        const std::vector<std::string> all = rig.outcomes();
        const std::vector<std::string> added(all.begin() + static_cast<std::ptrdiff_t>(before),
                                             all.end());
        EXPECT_EQ(added, batch.outcomes);
        EXPECT_EQ(rig.end->exitCode, batch.exitCode);
        EXPECT_EQ(rig.end->line, batch.summary);
        EXPECT_EQ(rig.runner.exitCode(), batch.exitCode);
    }
}

TEST(BatchRunner, EachPostedRowIsReadOnce) {
    BatchRig rig({{2, Fate::Published}, {3, Fate::Published}});
    rig.sheet().readsOf.clear();
    rig.runner.start({});
    rig.settle();
    EXPECT_EQ(rig.published, (std::vector<std::int16_t>{2, 3}));
    for (const std::int16_t row : {2, 3})
        for (const int column : {1, 2, 3})
            EXPECT_EQ((rig.sheet().readsOf[{row, column}]), 1)
                << "row " << row << " column " << column;
    // The row that ends the batch is read once too, to see it has no city.
    EXPECT_EQ((rig.sheet().readsOf[{4, 1}]), 1);
}

TEST(BatchRunner, APauseWaitsForTheRowUnderWayAndStopLeavesTheBatch) {
    BatchRig rig({{2, Fate::Word}, {3, Fate::Published}, {4, Fate::Published}});
    rig.runner.start({});
    rig.settle();
    // Row 2 waits for the user; the pause lets it finish.
    rig.runner.pause();
    EXPECT_EQ(rig.waits.back(), "the batch pauses once this row has ended");
    rig.form->at(1).click();
    rig.settle();
    EXPECT_EQ(rig.published, std::vector<std::int16_t>{2});
    EXPECT_EQ(rig.waits.back(), "the batch is paused");
    EXPECT_TRUE(rig.runner.running());
    rig.runner.resume();
    rig.settle();
    EXPECT_EQ(rig.published, (std::vector<std::int16_t>{2, 3, 4}));
    EXPECT_TRUE(rig.end);

    BatchRig stopped({{2, Fate::Word}, {3, Fate::Published}});
    stopped.runner.start({});
    stopped.settle();
    stopped.runner.stop("the batch was stopped");
    stopped.settle();
    ASSERT_TRUE(stopped.end);
    EXPECT_TRUE(stopped.published.empty());
    EXPECT_EQ(stopped.outcomes(), std::vector<std::string>{"failed 2"});
    EXPECT_EQ(stopped.end->line, "done: 0 published, 1 failed, 0 skipped");
}

TEST(BatchRunner, ThePauseBetweenPostingsCountsDown) {
    BatchRig rig({{2, Fate::Published}, {3, Fate::Published}});
    rig.runner.start({.pause = 2s});
    rig.settle();
    EXPECT_EQ(rig.published, std::vector<std::int16_t>{2});
    EXPECT_EQ(rig.waits, std::vector<std::string>{"next posting in 2 s"});
    rig.advance(1s);
    EXPECT_EQ(rig.waits.back(), "next posting in 1 s");
    EXPECT_EQ(rig.published, std::vector<std::int16_t>{2});
    rig.advance(1s);
    EXPECT_EQ(rig.published, (std::vector<std::int16_t>{2, 3}));
}

TEST(BatchRunner, AWaitForTheUserIsToldAndToldAgainUntilItEnds) {
    BatchRig rig({{2, Fate::Word}, {3, Fate::Word}});
    rig.runner.start({.userLimit = 50s});
    rig.settle();
    std::vector<std::string> waitLines;
    const auto collect = [&] {
        waitLines.clear();
        for (const std::string& line : rig.told)
            if (line.starts_with("row 2: "))
                waitLines.push_back(line);
    };
    collect();
    EXPECT_EQ(waitLines,
              std::vector<std::string>{
                  "row 2: waiting for you on the form (the verification word), 50 s left"});
    rig.advance(12s);
    collect();
    EXPECT_EQ(waitLines.back(),
              "row 2: waiting for you on the form (the verification word), 40 s left");
    EXPECT_EQ(waitLines.size(), 3u); // every 5 s under a deadline of a minute or less
    rig.form->at(1).click();
    rig.settle();
    collect();
    EXPECT_EQ(waitLines.back(), "row 2: you went on from the form after 12 s");
    // Row 3's wait, under the default deadline of five minutes, is told every 30 s.
    BatchRig longer({{2, Fate::Word}});
    longer.runner.start({.userLimit = 300s});
    longer.settle();
    longer.advance(61s);
    EXPECT_EQ(std::count_if(longer.told.begin(), longer.told.end(),
                            [](const std::string& line) {
                                return line.find("waiting for you") != std::string::npos;
                            }),
              3);
    EXPECT_EQ(longer.told.back(),
              "row 2: waiting for you on the form (the verification word), 4 min 0 s left");
}

} // namespace

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
using namespace std::chrono_literals;

// A row's posting, out at the site's /d/ROW.html since `ended`.
std::string postedLine(std::int16_t row, RowResult result,
                       std::chrono::system_clock::time_point ended, const std::string& digest = "",
                       const std::string& task = "") {
    return recordLine({.result = result,
                       .workbook = kWorkbook,
                       .row = row,
                       .region = "Texas",
                       .city = "City" + std::to_string(row),
                       .email = "r" + std::to_string(row) + "@example.com",
                       .address = "http://site/d/" + std::to_string(row) + ".html",
                       .ended = ended,
                       .task = task,
                       .digest = digest});
}

TEST(BatchRunner, ATaskTakesTheRowsWhosePostingIsDueChangedOrMarked) {
    const auto P = Fate::Published;
    const auto now = std::chrono::system_clock::time_point(1'800'000'000s);
    using enum RowResult;
    struct Batch {
        const char* what;
        FlowTask task;
        std::vector<std::string> recordBefore;
        std::vector<std::int16_t> renewed, edited, deleted;
        std::vector<std::string> outcomes;
        int exitCode;
        std::string summary;
        bool refuseRenewal = false;
        bool retry = false;
    };
    BatchRig sample({{2, P}});
    const std::string current = sample.posting.digestOf(*sample.posting.readRow(2));
    const Batch batches[] = {
        {"renew: only what is due, never what was not posted or was deleted",
         FlowTask::Renew,
         {postedLine(2, Published, now - 49h), postedLine(3, Published, now - 47h),
          postedLine(5, Published, now - 72h), postedLine(5, Deleted, now - 1h, "", "delete")},
         {2},
         {},
         {},
         {"renewed 2"},
         kExitAllPosted,
         "done: 1 renewed, 0 failed, 1 not due, 1 not posted, 1 deleted before"},
        {"a renewal the site refuses fails its row with the site's words",
         FlowTask::Renew,
         {postedLine(2, Published, now - 49h), postedLine(3, Published, now - 49h),
          postedLine(4, Published, now - 49h), postedLine(5, Published, now - 49h)},
         {},
         {},
         {},
         {"failed 2", "failed 3", "failed 4", "failed 5"},
         kExitRowFailed,
         "done: 0 renewed, 4 failed, 0 not due",
         true},
        {"update: only the rows whose values changed since",
         FlowTask::Edit,
         {postedLine(2, Published, now - 1h, current), postedLine(3, Published, now - 1h, "old")},
         {},
         {3},
         {},
         {"updated 3"},
         kExitAllPosted,
         "done: 1 updated, 0 failed, 1 unchanged, 2 not posted"},
        {"delete: only the rows the Delete column marks",
         FlowTask::Delete,
         {postedLine(2, Published, now - 1h), postedLine(3, Published, now - 1h),
          postedLine(4, Published, now - 1h)},
         {},
         {},
         {2},
         {"deleted 2"},
         kExitAllPosted,
         "done: 1 deleted, 0 failed, 2 not marked, 1 not posted"},
        {"a retry takes a failed task again, due or not",
         FlowTask::Post,
         {postedLine(2, Published, now - 1h), postedLine(2, Failed, now, "", "renew")},
         {2},
         {},
         {},
         {"renewed 2"},
         kExitAllPosted,
         "done: 0 published, 0 failed, 0 skipped, 1 renewed",
         false,
         true},
    };
    for (const Batch& batch : batches) {
        SCOPED_TRACE(batch.what);
        BatchRig rig({{2, P}, {3, P}, {4, P}, {5, P}});
        rig.sheet().cells[{1, 4}] = "Delete";
        rig.sheet().cells[{2, 4}] = "yes";
        rig.sheet().cells[{3, 4}] = "no";
        rig.workbook.findAdColumns(2, {});
        rig.renewRefused = batch.refuseRenewal;
        rig.record = batch.recordBefore;
        const std::size_t before = rig.outcomes().size();
        rig.runner.start({.retryFailed = batch.retry, .task = batch.task});
        rig.settle();
        ASSERT_TRUE(rig.end) << (rig.told.empty() ? "" : rig.told.back());
        EXPECT_EQ(rig.renewed, batch.renewed);
        EXPECT_EQ(rig.deleted, batch.deleted);
        EXPECT_EQ(rig.published, batch.edited); // an edit publishes its form again
        const std::vector<std::string> all = rig.outcomes();
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            batch.outcomes);
        EXPECT_EQ(rig.end->exitCode, batch.exitCode);
        EXPECT_EQ(rig.end->line, batch.summary);
    }
}

TEST(BatchRunner, AnUpdateRecordsTheNewValuesSoThatTheNextFindsNothingChanged) {
    BatchRig rig({{2, Fate::Published}});
    rig.record = {postedLine(2, RowResult::Published,
                             std::chrono::system_clock::time_point(1'800'000'000s), "old")};
    rig.runner.start({.task = FlowTask::Edit});
    rig.settle();
    ASSERT_EQ(rig.published, std::vector<std::int16_t>{2});
    const auto updated = readRecordLine(rig.record.back());
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->result, RowResult::Updated);
    EXPECT_EQ(updated->task, "edit");
    EXPECT_EQ(updated->address, "http://site/d/2.html"); // the posting keeps its address
    BatchRig again({{2, Fate::Published}});
    again.record = rig.record;
    again.runner.start({.task = FlowTask::Edit});
    again.settle();
    EXPECT_TRUE(again.published.empty());
    EXPECT_EQ(again.end->line, "done: 0 updated, 0 failed, 1 unchanged");
}

TEST(BatchRunner, ATaskTheFlowHasNoPagesForDoesNothing) {
    // The posting pages alone: the flow knows no manage page.
    const std::string postingOnly(kFlow, std::string_view(kFlow).find("manage page:"));
    BatchRig rig({{2, Fate::Published}}, postingOnly.c_str());
    rig.record = {
        postedLine(2, RowResult::Published, std::chrono::system_clock::time_point(1'000'000'000s))};
    rig.runner.start({.task = FlowTask::Renew});
    rig.settle();
    ASSERT_TRUE(rig.end);
    EXPECT_EQ(rig.end->exitCode, kExitNoSuchTask);
    EXPECT_EQ(rig.end->line, "the flow \"batch\" has no \"renew\" pages: nothing is done");
    EXPECT_TRUE(rig.renewed.empty());
    EXPECT_EQ(rig.record.size(), 1u);
}

} // namespace
