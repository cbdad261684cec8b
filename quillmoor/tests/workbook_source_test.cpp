#include "fakes.h"
#include "workbook_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

// The region is read from the city's cell, so a missing region shows this message too.
const Message kNoCity{"Unable to fetch City...", "QUILLMOOR", MessageIcon::None};
const Message kNoMail{"Unable to fetch Mail ID...", "QUILLMOOR", MessageIcon::None};

// Row 1 is filled and the rows below are empty. Column 1 holds region and city around a ">", and
// the blanks around the address in column 2 show that the text is trimmed.
struct WorkbookFixture : ::testing::Test {
    WorkbookFixture() {
        engine.startable->files["/data/ads.xls"] = book;
        controls.texts[TextControl::WorkbookLocation] = "/data/ads.xls";
        source.useColumns(1, 2);
        sheet().cells[{1, 1}] = "Texas > Austin";
        sheet().cells[{1, 2}] = "  ann@example.com ";
    }
    FakeWorksheet& sheet() { return *book->sheets[0]; }

    FakeEngine engine;
    RecordingMessages messages;
    FakeControls controls;
    std::shared_ptr<FakeWorkbook> book = std::make_shared<FakeWorkbook>();
    // Declared last because it is built from the three fakes above; members are created in order
    // of declaration and destroyed in reverse.
    WorkbookSource source{engine, messages, controls};
};

TEST_F(WorkbookFixture, ReadsAndMarksTheRow) {
    source.OpenWorkbook(1);
    EXPECT_EQ(source.FetchRegion(1), "Texas");
    EXPECT_TRUE(sheet().marks.empty()); // the region read marks nothing
    EXPECT_EQ(source.FetchCity(1), "Austin");
    EXPECT_EQ(source.FetchMailID(1), "ann@example.com");
    const CellMark& city = sheet().marks.at({1, 1});
    const CellMark& mail = sheet().marks.at({1, 2});
    EXPECT_EQ(city.colour, 0xFF0000);
    EXPECT_EQ(mail.colour, 255);
    // The fake logs the order of the calls, so this fails if the colour is set before the bold
    // face, even though the cell would look the same.
    EXPECT_EQ(city.order, (std::vector<std::string>{"bold", "colour"}));
    EXPECT_TRUE(mail.bold);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WorkbookFixture, EmptyCellsAreToldAndNotMarked) {
    source.OpenWorkbook(1);
    EXPECT_EQ(source.FetchRegion(2), "");
    EXPECT_EQ(source.FetchCity(2), "");
    EXPECT_EQ(source.FetchMailID(2), "");
    // Three reads give three messages: the region and the city each report the same empty cell.
    EXPECT_EQ(messages.shown, (std::vector<Message>{kNoCity, kNoCity, kNoMail}));
    EXPECT_TRUE(sheet().marks.empty());
}

TEST_F(WorkbookFixture, BlankOnlyAndNumberCellsCountAsFilled) {
    // Whether a cell is filled is decided before trimming. Three blanks come back as an empty
    // string, yet no message is shown and the cell is marked, so the returned text alone does not
    // tell a caller that the cell was empty.
    sheet().cells[{3, 1}] = "   ";
    sheet().cells[{3, 2}] = "42";
    source.OpenWorkbook(1);
    EXPECT_EQ(source.FetchCity(3), "");
    EXPECT_EQ(source.FetchMailID(3), "42");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(sheet().marks.size(), 2u);
}

TEST_F(WorkbookFixture, AttachesToARunningApplicationBeforeStartingOne) {
    // The startable application holds the same file, so the text read cannot show which one was
    // used. The start count and the running application's list of opened files can.
    engine.running = std::make_shared<FakeApplication>();
    engine.running->files["/data/ads.xls"] = book;
    source.OpenWorkbook(1);
    EXPECT_EQ(engine.startCalls, 0);
    EXPECT_EQ(engine.running->opened, (std::vector<std::string>{"/data/ads.xls"}));
    EXPECT_TRUE(source.hasWorksheet());
    EXPECT_EQ(source.FetchCity(1), "Austin");
}

struct OpenFailure {
    const char* what;
    std::string path;
    std::int16_t sheet;
    bool startable;
    std::string message;
};

TEST_F(WorkbookFixture, OpenFailuresShowTheErrorAndKeepTheEarlierSheet) {
    // Sheets count from 1 and the fake book has one, so 0 and 2 are the nearest numbers outside
    // the range.
    const OpenFailure failures[] = {
        {"missing file", "/data/none.xls", 1, true,
         "Error! 1004 '/data/none.xls' could not be found."},
        {"sheet 0", "/data/ads.xls", 0, true, "Error! 9 Subscript out of range"},
        {"sheet past the end", "/data/ads.xls", 2, true, "Error! 9 Subscript out of range"},
        {"no application", "/data/ads.xls", 1, false,
         "Error! 91 Object variable or With block variable not set"},
    };
    for (const auto& failure : failures) {
        // A new engine for each case, because the last case takes the startable application away.
        // With none running either, the open has no application to work with.
        FakeEngine noRunning;
        if (!failure.startable)
            noRunning.startable.reset();
        else
            noRunning.startable->files["/data/ads.xls"] = book;
        RecordingMessages shown;
        controls.texts[TextControl::WorkbookLocation] = failure.path;
        WorkbookSource opener(noRunning, shown, controls);
        opener.OpenWorkbook(failure.sheet);
        EXPECT_EQ(shown.shown,
                  (std::vector<Message>{{failure.message, "Error", MessageIcon::Exclamation}}))
            << failure.what;
        // This opener had no earlier sheet, so none may appear after the failure. Keeping an
        // earlier sheet is covered by the next test.
        EXPECT_FALSE(opener.hasWorksheet()) << failure.what;
    }
}

TEST_F(WorkbookFixture, SecondOpenFailureKeepsTheFirstWorksheet) {
    source.OpenWorkbook(1);
    // Sheet 5 does not exist. The city read below must still come from the first sheet and leave
    // its mark there.
    source.OpenWorkbook(5);
    EXPECT_TRUE(source.hasWorksheet());
    EXPECT_EQ(source.FetchCity(1), "Austin");
    EXPECT_EQ(sheet().marks.size(), 1u);
}

TEST_F(WorkbookFixture, NoWorkbookYetIsToldOnceAndReadsNothing) {
    EXPECT_EQ(source.FetchRegion(1), "");
    EXPECT_EQ(messages.shown,
              (std::vector<Message>{{"No workbook is open. Press Start Placement first.",
                                     "QUILLMOOR", MessageIcon::None}}));
}

TEST_F(WorkbookFixture, CellOutsideTheSheetIsReportedNotThrown) {
    // Column 0 lies outside the sheet. The automation error must end as a message and an empty
    // result, not as an exception in the caller.
    source.useColumns(1, 0);
    source.OpenWorkbook(1);
    EXPECT_EQ(source.FetchMailID(1), "");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Error! 1004 Application-defined or object-defined error");
}

TEST_F(WorkbookFixture, ARowIsReadOnceQuietlyAndMarkedWithoutAnotherRead) {
    EXPECT_FALSE(source.readRow(1)); // no workbook yet
    source.OpenWorkbook(1);
    const int before = sheet().reads;
    const auto row = source.readRow(1, 3);
    ASSERT_TRUE(row);
    EXPECT_EQ(sheet().reads - before, 3); // columns A to C, once each
    EXPECT_EQ((std::tuple{row->number, row->cityCell, row->region, row->city, row->email}),
              (std::tuple{std::int16_t{1}, std::string("Texas > Austin"), std::string("Texas"),
                          std::string("Austin"), std::string("ann@example.com")}));
    EXPECT_EQ(row->cell(3), "");
    EXPECT_FALSE(row->cell(4));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(sheet().marks.empty());

    const int read = sheet().reads;
    EXPECT_EQ(source.FetchCity(*row), "Austin");
    EXPECT_EQ(source.FetchMailID(*row), "ann@example.com");
    EXPECT_EQ(sheet().reads, read);
    EXPECT_EQ(sheet().marks.at({1, 1}).colour, 0xFF0000);
    EXPECT_EQ(sheet().marks.at({1, 2}).colour, 255);

    // An empty row reads quietly; its empty e-mail is told when the posting takes it.
    const auto empty = source.readRow(2);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->cityCell.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(source.FetchMailID(*empty), "");
    EXPECT_EQ(messages.shown, std::vector<Message>{kNoMail});

    std::vector<std::int32_t> heard;
    source.setErrorListener(
        [&](const automation::AutomationError& error) { heard.push_back(error.number()); });
    EXPECT_FALSE(source.readRow(0)); // the sheet refuses: a batch must hear of it
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(heard, std::vector<std::int32_t>{1004});
}

TEST_F(WorkbookFixture, CloseSavesAndLetsGo) {
    source.OpenWorkbook(1);
    source.CloseWorkbook();
    EXPECT_EQ(book->saves, 1);
    EXPECT_FALSE(source.hasWorksheet());
    // A second close must neither fail nor save again, so the count stays at 1.
    source.CloseWorkbook(); // nothing left to save
    EXPECT_EQ(book->saves, 1);
}

// Each row's end stores the workbook: closing after it has nothing to add,
// but a mark or a status written since is saved.
TEST_F(WorkbookFixture, CloseSavesOnlyWhatChangedSinceTheLastStore) {
    const struct {
        const char* what;
        std::function<void()> since;
        int savesAtClose;
    } rows[] = {
        {"nothing since the store", [] {}, 0},
        {"a mark since", [this] { source.markPosted(1); }, 1},
        {"another workbook placed since", [this] { source.OpenWorkbook(1); }, 1},
    };
    for (const auto& row : rows) {
        source.OpenWorkbook(1);
        ASSERT_TRUE(source.SaveWorkbook());
        row.since();
        const int before = book->saves;
        source.CloseWorkbook();
        EXPECT_EQ(book->saves - before, row.savesAtClose) << row.what;
    }
}

TEST_F(WorkbookFixture, CloseWithoutOpenSavesNothingAndSaysNothing) {
    source.CloseWorkbook();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WorkbookFixture, FailedSaveIsToldButCloseGoesOn) {
    source.OpenWorkbook(1);
    book->failSave = true;
    source.CloseWorkbook();
    EXPECT_EQ(messages.shown, (std::vector<Message>{{"Error! 1004 Document is read-only", "Error",
                                                     MessageIcon::Exclamation}}));
    // The sheet is let go although the save failed. A later close therefore has nothing left to
    // retry.
    EXPECT_FALSE(source.hasWorksheet());
}

TEST_F(WorkbookFixture, HeadingsAreReadUpToTheLastUsedColumn) {
    // Headings row 1, the postings from row 2; a heading after blanks still counts.
    sheet().cells[{1, 5}] = "Title";
    sheet().cells[{1, 9}] = "Status";
    source.OpenWorkbook(1);
    const int readsBefore = sheet().reads;
    source.findAdColumns(2, {});
    EXPECT_EQ(source.adColumns().of(AdField::Title), 5);
    EXPECT_EQ(source.adColumns().of(AdField::Status), 9);
    EXPECT_EQ(sheet().reads - readsBefore, 9); // none of the empty cells past the last
}

} // namespace

namespace {

TEST_F(WorkbookFixture, ASecondWorkbookKeepsTheFirstOpenAndBothAreSaved) {
    auto second = std::make_shared<FakeWorkbook>();
    engine.startable->files["/data/more.xls"] = second;
    source.OpenWorkbook(1);
    EXPECT_EQ(source.workbookPath(), "/data/ads.xls");
    controls.texts[TextControl::WorkbookLocation] = "/data/more.xls";
    source.OpenWorkbook(1);
    EXPECT_EQ(source.workbookPath(), "/data/more.xls");
    // A failed open of a third keeps the second as the current one.
    controls.texts[TextControl::WorkbookLocation] = "/data/none.xls";
    source.OpenWorkbook(1);
    EXPECT_EQ(source.workbookPath(), "/data/more.xls");
    EXPECT_TRUE(source.SaveWorkbook());
    EXPECT_EQ((std::vector<int>{book->saves, second->saves}), (std::vector<int>{1, 1}));
    source.markPosted(1); // marks since: closing stores again, both of them
    source.CloseWorkbook();
    EXPECT_EQ((std::vector<int>{book->saves, second->saves}), (std::vector<int>{2, 2}));
}

TEST_F(WorkbookFixture, PeekReadsARowQuietly) {
    source.OpenWorkbook(1);
    const auto cells = source.peekRow(1);
    ASSERT_TRUE(cells);
    EXPECT_EQ((std::vector<std::string>{cells->region, cells->city, cells->email}),
              (std::vector<std::string>{"Texas", "Austin", "ann@example.com"}));
    EXPECT_TRUE(sheet().marks.empty());
    // Checked before the peek at row 0, so the silence is asserted for a readable row and not for
    // the refused one.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(source.peekRow(0));
}

} // namespace
