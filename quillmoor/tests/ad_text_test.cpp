#include "ad_columns.h"
#include "picture_files.h"
#include "placeholders.h"
#include "row_ad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace quillmoor {
namespace {

namespace fs = std::filesystem;

// Columns count from 1 by place in the list, so the empty fifth heading still takes a place and
// "sub category" is column 6. "Notes" names no field and is passed over, while Text, without a
// heading, stays 0.
TEST(AdColumns, HeadingsNameColumnsInAnyCaseWithBlanksAround) {
    const std::vector<std::string> headings = {"City",  "E-mail",       "  title ", "PRICE",
                                               "",      "sub category", "Pictures", "Title",
                                               "Notes", "status"};
    const AdColumns found = columnsFromHeadings(headings);
    EXPECT_EQ(found.of(AdField::Title), 3); // the first "Title" wins
    EXPECT_EQ(found.of(AdField::Price), 4);
    EXPECT_EQ(found.of(AdField::SubCategory), 6);
    EXPECT_EQ(found.of(AdField::Pictures), 7);
    EXPECT_EQ(found.of(AdField::Status), 10);
    EXPECT_EQ(found.of(AdField::Text), 0);
    EXPECT_EQ(describeColumns(found), "per-row columns: Title (C), Price (D), Sub Category (F), "
                                      "Pictures (G), Status (J)");
    EXPECT_EQ(describeColumns({}), "no per-row columns");
}

// Title has a heading in column 1 and a named column 5, and 5 wins. Text comes from the named set
// alone and Price from its heading alone, so neither source wipes out what only the other gives.
TEST(AdColumns, NamedColumnsWinOverHeadings) {
    AdColumns named;
    named.set(AdField::Title, 5);
    named.set(AdField::Text, 6);
    const std::vector<std::string> headings = {"Title", "Price"};
    const AdColumns columns = withNamedColumns(columnsFromHeadings(headings), named);
    EXPECT_EQ(columns.of(AdField::Title), 5);
    EXPECT_EQ(columns.of(AdField::Text), 6);
    EXPECT_EQ(columns.of(AdField::Price), 2);
}

// Letters count in base 26 with A as 1 and no zero: "AZ" is 26 + 26 = 52, and "XFD" is 24 * 676 +
// 6 * 26 + 4 = 16384.
TEST(AdColumns, LettersBothWays) {
    const struct {
        std::int16_t column;
        const char* letters;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(columnLetters(c.column), c.letters);
        EXPECT_EQ(columnFromLetters(c.letters), c.column) << c.letters;
    }
    // "XFE" would be 16385, one past the last column accepted. Lower-case letters are refused too,
    // and the placeholder tests expect the same of "{c}".
    for (const char* notAColumn : {"", "a", "XFE", "AAAA", "A1", "City"})
        EXPECT_EQ(columnFromLetters(notAColumn), std::nullopt) << notAColumn;
}

// A sheet 256 columns wide: a column inside it without a listed cell gives empty text, one past it
// gives nothing. The two must stay distinct, as an empty cell fills its placeholder with no text
// while a missing one makes it fail.
PlaceholderValues sampleRow() {
    return {.city = "Austin", .region = "Texas", .cell = [](std::int16_t column) {
                static const std::map<std::int16_t, std::string> row = {
                    {3, "red bike"}, {27, "{B}"}, {4, ""}};
                const auto found = row.find(column);
                if (column > 256)
                    return std::optional<std::string>();
                // Both returns must be a std::optional<std::string>, or the lambda's return type
                // could not be deduced.
                return std::optional(found == row.end() ? std::string() : found->second);
            }};
}

// {AA}, column 27, holds "{B}", which must come out unchanged: filled text is not searched again.
// In "{{{City}}}" the outer pairs become single braces and the inner {City} is filled, giving
// "{Austin}".
TEST(Placeholders, FillCityRegionAndCells) {
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"plain text", "plain text"},
        {"{City}, {Region}", "Austin, Texas"},
        {"{city} {REGION}", "Austin Texas"},
        {"A {C} for sale", "A red bike for sale"},
        {"{AA} stays as the cell has it", "{B} stays as the cell has it"},
        {"empty [{D}]", "empty []"},
        {"{{City}} costs {{5}}", "{City} costs {5}"},
        {"{{{City}}}", "{Austin}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const auto result = fillPlaceholders(c.text, sampleRow());
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.text;
        EXPECT_EQ(std::get<std::string>(result), c.filled) << c.text;
    }
}

// {IW} is 9 * 26 + 23 = 257, a valid column just past the sample's 256, so it fails on the missing
// cell, while {XFE} is no column at all. "{A {B}" is quoted from its first brace.
TEST(Placeholders, AnythingUnresolvedFailsAndIsQuoted) {
    const struct {
        const char* text;
        const char* quoted; // what the reason must quote
    } cases[] = {
        {"in {Town}", "\"{Town}\""},
        {"{c} lower-case letters", "\"{c}\""},
        {"{IW} past the sheet", "\"{IW}\""},
        {"{XFE}", "\"{XFE}\""},
        {"{}", "\"{}\""},
        {"{City", "\"{City\""},
        {"{A {B}", "\"{A {B}\""},
        {"5 } left", "\"}\""},
    };
    for (const auto& c : cases) {
        const auto result = fillPlaceholders(c.text, sampleRow());
        ASSERT_TRUE(std::holds_alternative<PlaceholderError>(result)) << c.text;
        EXPECT_NE(std::get<PlaceholderError>(result).reason.find(c.quoted), std::string::npos)
            << std::get<PlaceholderError>(result).reason;
    }
}

// A folder of small files that start as pictures do, or not.
class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests run side by side in separate processes out
        // of each other's files.
        folder_ = fs::path(::testing::TempDir()) /
                  ("pictures-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "sub");
        write("front.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "rest");
        write("sub/side.png", "\x89PNG\r\n\x1A\nrest");
        write("old.gif", "GIF87a....");
        // Six bytes with nothing after them, which is enough to pass as a GIF.
        write("new.gif", "GIF89a");
        write("notes.txt", "not a picture");
        write("empty.jpg", "");
        // Starts as front.jpg does but breaks off after two bytes, so it must be refused.
        write("short.jpg", "\xFF\xD8");
    }
    void TearDown() override { fs::remove_all(folder_); }
    void write(const std::string& name, const std::string& bytes) {
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before a test reads it.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// Blanks around a path go, empty parts between semicolons are dropped, "sub/../sub" folds to
// "sub", and an absolute path is left as it is.
TEST_F(PictureFolder, CellListsPathsFromTheWorkbookFolder) {
    const auto paths =
        picturePaths(" front.jpg ;sub/../sub/side.png;; " + path("old.gif") + " ;", folder_);
    EXPECT_EQ(paths,
              (std::vector<std::string>{path("front.jpg"), path("sub/side.png"), path("old.gif")}));
    EXPECT_TRUE(picturePaths("  ;  ", folder_).empty());
}

// The bytes decide, not the name: "empty.jpg" and "short.jpg" have a picture's ending and still
// fail. The message must give both the reason and the path.
TEST_F(PictureFolder, OnlyJpegPngAndGifFilesPass) {
    for (const char* good : {"front.jpg", "sub/side.png", "old.gif", "new.gif"})
        EXPECT_EQ(pictureProblem(path(good)), std::nullopt) << good;
    const struct {
        const char* name;
        const char* says;
    } bad[] = {
        {"missing.jpg", "no picture at"},
        {"sub", "is not a file"},
        {"notes.txt", "is not a JPEG, PNG or GIF picture"},
        {"empty.jpg", "is not a JPEG, PNG or GIF picture"},
        {"short.jpg", "is not a JPEG, PNG or GIF picture"},
    };
    for (const auto& c : bad) {
        const auto problem = pictureProblem(path(c.name));
        ASSERT_TRUE(problem) << c.name;
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
        EXPECT_NE(problem->find(path(c.name)), std::string::npos) << *problem;
    }
}

TEST_F(PictureFolder, RowCellsWinAndEmptyCellsFallBackToTheDataTab) {
    AdColumns columns;
    columns.set(AdField::Title, 3);
    columns.set(AdField::Price, 4);
    columns.set(AdField::Location, 5);
    columns.set(AdField::Pictures, 6);
    columns.set(AdField::Category, 7);
    const std::map<std::int16_t, std::string> row = {
        {3, "  {C0}"}, {4, " 125.50 "}, {5, "  "}, {6, "front.jpg; old.gif"}, {8, "blue"}};
    auto cells = [&](std::int16_t column) {
        const auto found = row.find(column);
        return std::optional(found == row.end() ? std::string() : found->second);
    };
    const AdDefaults typed{{.title = "Bike in {City}",
                            .price = "100",
                            .text = "A {H} bike near {Region}.",
                            .location = "downtown",
                            .category = "for sale / wanted",
                            .subCategory = "bicycles"},
                           /*locationIsCity=*/true};

    // {C0} names nothing: the title comes from the row, so does the blame.
    RowAdReading reading = readRowAd(typed, columns, "Texas", "Austin", cells, folder_);
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_EQ(problemPlace(reading.problems[0]), "column C (Title)");
    EXPECT_NE(problemReason(reading.problems).find("\"{C0}\""), std::string::npos);

    columns.set(AdField::Title, 0);
    reading = readRowAd(typed, columns, "Texas", "Austin", cells, folder_);
    ASSERT_TRUE(reading.problems.empty()) << problemReason(reading.problems);
    const RowAd& ad = reading.ad;
    EXPECT_EQ(ad.title, "Bike in Austin");
    EXPECT_EQ(ad.text, "A blue bike near Texas.");
    EXPECT_EQ(ad.price, "125.50");
    EXPECT_EQ(ad.location, "Austin"); // an empty location cell leaves it to the data tab
    EXPECT_EQ(ad.category, "for sale / wanted");
    EXPECT_EQ(ad.subCategory, "bicycles");
    EXPECT_EQ(ad.pictures, (std::vector<std::string>{path("front.jpg"), path("old.gif")}));
}

// Two of the three files are bad. Both must be listed, though problemReason quotes just the first,
// and the good one stays in the ad. The empty defaults raise no problem here, as judging the
// category is left to checkRows.
TEST_F(PictureFolder, EveryBadPictureOfARowIsNamed) {
    AdColumns columns;
    columns.set(AdField::Pictures, 2);
    auto cells = [](std::int16_t column) {
        return std::optional<std::string>(column == 2 ? "front.jpg;gone.png;notes.txt" : "");
    };
    const RowAdReading reading = readRowAd({}, columns, "Texas", "Austin", cells, folder_);
    ASSERT_EQ(reading.problems.size(), 2u);
    EXPECT_EQ(problemReason(reading.problems),
              "column B (Pictures): no picture at \"" + path("gone.png") + "\" (and 1 more)");
    EXPECT_EQ(reading.ad.pictures, std::vector<std::string>{path("front.jpg")});
}

} // namespace
} // namespace quillmoor
