// Each row posts its own ad: fields from the row's cells, placeholders filled,
// pictures uploaded one page at a time, and the outcome in the status cell.
#include "fake_pages.h"
#include "posting_rig.h"
#include "row_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
namespace fs = std::filesystem;

// The images page: an upload form, then the finish form.
Page imagesPage() {
    // The order of the elements is part of what the tests rely on: they read the file input as
    // at(1) and the finish button as at(3), so an element added in front would shift both. Each
    // upload needs a page of its own, because the chosen files and clicks are kept on the
    // document.
    return std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
        {.tag = "INPUT", .name = "postingKey", .type = "hidden"},
        {.tag = "INPUT", .name = "picture", .type = "file"},
        {.tag = "INPUT", .name = "uploadPicture", .value = "add", .type = "submit"},
        {.tag = "INPUT", .name = "finishForm", .value = "done", .type = "submit"},
    });
}

// Columns: A city, B e-mail, C title, D price, E pictures, F status, G a note.
struct RowAdFixture : ::testing::Test, FakeBrowserHolder, PostingRig {
    // HoldPosting keeps a failed row waiting until leavePosting is called, which the test of rows
    // that cannot be built depends on between its cases.
    RowAdFixture() : PostingRig(browser, "http://site/", AfterStepFailure::HoldPosting) {
        // The process id in the folder name keeps test processes running at the same time out of
        // each other's pictures, since the destructor removes the whole folder.
        folder = fs::path(::testing::TempDir()) / ("row-ad-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // A few leading bytes in each format's own signature are enough here; no picture that
        // could be drawn is needed. The text file below carries no such signature and serves as
        // the picture that is refused.
        std::ofstream(folder / "front.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 jpeg";
        std::ofstream(folder / "back.png", std::ios::binary) << "\x89PNG\r\n\x1A\n png";
        std::ofstream(folder / "notes.txt") << "words";
        AdColumns columns;
        columns.set(AdField::Title, 3);
        columns.set(AdField::Price, 4);
        columns.set(AdField::Pictures, 5);
        columns.set(AdField::Status, 6);
        // Two kinds of placeholder in one cell: {G} takes the text of column 7, "Red", and {City}
        // the part after " > " in column 1, so the title reads "Red sofa in Austin".
        sheet().cells[{1, 3}] = "{G} sofa in {City}";
        sheet().cells[{1, 4}] = "80";
        // Two paths in one cell, parted by a semicolon and a blank; their order is the order of
        // upload.
        sheet().cells[{1, 5}] =
            (folder / "front.jpg").string() + "; " + (folder / "back.png").string();
        sheet().cells[{1, 7}] = "Red";
        posting.onWindowLoad();
        startPlacement();
        workbook.useAdColumns(columns);
        // The home page must be up before a test starts a posting, since the region link "Texas"
        // is looked for on it.
        complete(linkPage("Texas", "http://site/texas"));
    }
    ~RowAdFixture() override { fs::remove_all(folder); }

    // The page is shown before completion is reported, because onDocumentComplete takes no
    // argument and the engine has to find the document in the pane.
    void complete(Page page) {
        browser.show(std::move(page));
        posting.onDocumentComplete();
    }
    // Walks row 1 from the home page to the posting form. Each page offers just the link the next
    // step looks for: the city from the cell, then the category and sub-category from the data
    // tab. The form is returned so that the caller can read what was filled in.
    Page postUpToForm() {
        posting.startPosting();
        complete(linkPage("Austin", "http://site/austin"));
        complete(linkPage("post to classifieds", "http://site/post"));
        complete(linkPage("for sale / wanted", "http://site/sale"));
        complete(linkPage("furniture", "http://site/sale/furniture"));
        Page form = postingForm();
        complete(form);
        return form;
    }

    fs::path folder;
};

// Two pictures take three images pages: one upload on each of the first two, and the finish press
// on the third, when no picture is left.
TEST_F(RowAdFixture, TheRowsCellsFillTheFormAndItsPicturesGoUpOneAPage) {
    const Page form = postUpToForm();
    EXPECT_EQ(valueOf(form, "PostingTitle"), "Red sofa in Austin");
    EXPECT_EQ(valueOf(form, "Ask"), "80");
    EXPECT_EQ(valueOf(form, "PostingBody"), "Solid oak sofa.\n"); // no text column: the data tab's
    complete(finishPage());                                       // the preview

    const Page first = imagesPage();
    complete(first);
    EXPECT_EQ(first->at(1).chosenFiles, std::vector<std::string>{(folder / "front.jpg").string()});
    EXPECT_EQ(first->at(3).clicks, 0);
    // The step stays at the images page while pictures remain, so the next completion is handled
    // as an images page again.
    EXPECT_EQ(state.intStep, PostingStep::ImagesPage);
    const Page second = imagesPage();
    complete(second);
    EXPECT_EQ(second->at(1).chosenFiles, std::vector<std::string>{(folder / "back.png").string()});
    const Page last = imagesPage();
    complete(last);
    EXPECT_TRUE(last->at(1).chosenFiles.empty());
    EXPECT_EQ(last->at(3).clicks, 1);
    EXPECT_EQ(state.intStep, PostingStep::ConfirmationPage);
    EXPECT_TRUE(failures.empty());
}

// Pictures, placeholders and the price are checked when the posting starts, so a bad cell costs no
// page load. The reasons name the column by its letter, such as column 5 as E.
TEST_F(RowAdFixture, ARowThatCannotBeBuiltFailsBeforeTheSiteSeesAnything) {
    const struct {
        int column;
        std::string cell;
        std::string reasonHas;
    } cases[] = {
        {5, (folder / "gone.jpg").string(), "column E (Pictures): no picture at \""},
        {5, (folder / "notes.txt").string(), "is not a JPEG, PNG or GIF picture"},
        {3, "Sofa in {Town}", "column C (Title): the placeholder \"{Town}\" names nothing"},
        {3, "Sofa {", "is not closed"},
        {4, "$1,200.00", "column D (Price): the price \"$1,200.00\" is not a plain number"},
    };
    for (const auto& c : cases) {
        const auto kept = sheet().cells[{1, c.column}];
        sheet().cells[{1, c.column}] = c.cell;
        const std::size_t navigations = browser.navigations.size();
        failures.clear();
        posting.startPosting();
        // An unchanged count proves that the failure came before the engine opened a page.
        EXPECT_EQ(browser.navigations.size(), navigations) << c.cell;
        ASSERT_EQ(failures.size(), 1u) << c.cell;
        EXPECT_NE(failures[0].reason.find(c.reasonHas), std::string::npos) << failures[0].reason;
        // The failed row is still held. Leaving it opens the home page, and completing that page
        // frees the engine for the next case.
        posting.leavePosting();
        complete(linkPage("Texas", "http://site/texas"));
        sheet().cells[{1, c.column}] = kept;
        // Puts the counter back so that each case posts row 1, the row whose cell it changes.
        state.intCurrentRow = 1;
    }
}

struct MemoryRecord final : RecordFile {
    void append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> readLines() override { return lines; }
    std::vector<std::string> lines;
};

// Drives the ledger directly with hand-made outcomes, so the status text is checked apart from the
// posting walk.
TEST_F(RowAdFixture, TheStatusCellSaysHowTheRowEndedAndIsSavedWithIt) {
    RowLedger ledger(workbook, messages,
                     [](const std::string&) { return std::make_unique<MemoryRecord>(); });
    // 1,800,000,000 seconds after the epoch is 2027-01-15 08:00:00 UTC, the time expected in the
    // status cell.
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    ledger.rowEnded({.result = RowResult::Published,
                     .workbook = "/data/ads.xls",
                     .row = 1,
                     .address = "http://site/posted/7",
                     .ended = at});
    EXPECT_EQ((sheet().cells[{1, 6}]), "published 2027-01-15T08:00:00Z http://site/posted/7");
    ledger.rowEnded({.result = RowResult::Failed,
                     .workbook = "/data/ads.xls",
                     .row = 2,
                     .reason = "city page: no http(s) link with the text \"x\" on http://site/y"});
    EXPECT_EQ((sheet().cells[{2, 6}]),
              "failed: city page: no http(s) link with the text \"x\" on http://site/y");
    // One save for each of the two rows ended so far.
    EXPECT_EQ(book->saves, 2);
    // Skipped as published (the record's confirming page with it): the cell keeps its status.
    ledger.rowEnded({.result = RowResult::Skipped,
                     .workbook = "/data/ads.xls",
                     .row = 3,
                     .address = "http://site/posted/5"});
    EXPECT_FALSE((sheet().cells.contains({3, 6})));

    // A status cell that cannot be written leaves the row's outcome not durable, and says so.
    sheet().failWrites = true;
    // Starts as true so that the false expected below can only have come from the listener.
    bool durable = true;
    ledger.listen([&](const RowOutcome&, bool isDurable) { durable = isDurable; });
    ledger.rowEnded({.result = RowResult::Published, .workbook = "/data/ads.xls", .row = 4});
    EXPECT_FALSE(durable);
    EXPECT_FALSE(messages.shown.empty());
}

} // namespace
