/*
 * Runs checkRows over small in-memory sheets and compares its problems and summary with the texts
 * a user would read. A sheet is a map from row and column to text, which cellsOf turns into the
 * reading function that checkRows takes. The layout says which column holds which field, and
 * kTyped gives the values of the data tab, used where a row's cell is empty. A problem therefore
 * names either a column or the data tab, whichever gave the value. Reading starts at row 2 and
 * ends at the first empty city cell.
 */
#include "row_check.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace quillmoor {
namespace {

using Sheet = std::map<std::pair<std::int16_t, std::int16_t>, std::string>;

// The function returned holds a reference to the sheet, so the sheet must outlive it; the tests
// pass named locals, not temporaries.
SheetCells cellsOf(const Sheet& sheet) {
    return [&sheet](std::int16_t row, std::int16_t column) -> std::optional<std::string> {
        // The sheet is 26 columns wide, A to Z. No value means that the column does not exist,
        // while an empty string means an empty cell; {AA}, column 27, needs that difference to get
        // its own message.
        if (column > 26)
            return std::nullopt;
        const auto found = sheet.find({row, column});
        return found == sheet.end() ? std::string() : found->second;
    };
}

// Columns: A city, B e-mail, C title, D category, E sub-category, F pictures.
CheckLayout layout() {
    // The folder does not exist and is what a bare picture name is resolved against, so "gone.jpg"
    // is reported as "/nowhere/gone.jpg".
    CheckLayout layout{
        .firstRow = 2, .cityColumn = 1, .mailColumn = 2, .workbookFolder = "/nowhere"};
    layout.adColumns.set(AdField::Title, 3);
    layout.adColumns.set(AdField::Category, 4);
    layout.adColumns.set(AdField::SubCategory, 5);
    layout.adColumns.set(AdField::Pictures, 6);
    return layout;
}

const AdDefaults kTyped{
    {.title = "Bike", .category = "for sale / wanted", .subCategory = "bicycles"}};

// Each bad row has one fault, so the lines can be matched one to one and in row order. Rows 2 to 9
// make the eight rows counted.
TEST(RowCheck, EachKindOfProblemIsOneLineNamingRowAndColumn) {
    const Sheet sheet = {
        {{2, 1}, "Texas > Austin"}, {{2, 2}, "a@example.com"},                       // fine
        {{3, 1}, "Austin"},         {{3, 2}, "a@example.com"},                       // no region
        {{4, 1}, "Texas > Dallas"}, {{4, 2}, "   "},                                 // no e-mail
        {{5, 1}, "Texas > Waco"},   {{5, 2}, "a@example.com"}, {{5, 3}, "{Zip} x"},  // placeholder
        {{6, 1}, "Texas > Waco"},   {{6, 2}, "a@example.com"}, {{6, 6}, "gone.jpg"}, // picture
        {{7, 1}, "Texas > Waco"},   {{7, 2}, "a@example.com"}, {{7, 4}, "yachts"},   // category
        {{8, 1}, "Texas > Waco"},   {{8, 2}, "a@example.com"}, {{8, 5}, "canoes"},   // sub-category
        {{9, 1}, "Texas > Waco"},   {{9, 2}, "a@example.com"}, {{9, 3}, "{AA} {Region}"},
        {{11, 1}, "Texas > Waco"}, // after the empty city cell of row 10: not a row of the batch
    };
    const CheckReport report = checkRows(layout(), kTyped, cellsOf(sheet));
    EXPECT_EQ(report.rows, 8);
    std::vector<std::string> lines;
    for (const auto& problem : report.problems)
        lines.push_back(checkLine(problem));
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "row 3, column A (City): the city cell \"Austin\" does not read \"Region > City\"",
            "row 4, column B (E-mail): no e-mail address",
            "row 5, column C (Title): the placeholder \"{Zip}\" names nothing (use {City}, "
            "{Region} or a column's letters such as {C})",
            "row 6, column F (Pictures): no picture at \"/nowhere/gone.jpg\"",
            "row 7, column D (Category): \"yachts\" is not one of the site's categories",
            "row 8, column E (Sub Category): \"canoes\" is not a sub-category of \"for sale / "
            "wanted\"",
            "row 9, column C (Title): the placeholder \"{AA}\" names a column the sheet "
            "does not have",
        }));
}

// The row's title and sub-category cells are empty, so both faults come from the typed values and
// the lines name no column.
TEST(RowCheck, TheDataTabIsBlamedForWhatItGave) {
    const Sheet sheet = {{{2, 1}, "Texas > Austin"}, {{2, 2}, "a@example.com"}};
    AdDefaults typed = kTyped;
    typed.title = "Bike in {Town}";
    typed.subCategory = "canoes";
    const auto problems = checkRows(layout(), typed, cellsOf(sheet)).problems;
    ASSERT_EQ(problems.size(), 2u);
    // 26 characters reach just past the place that is blamed, up to the first letter of the
    // reason, whose full wording the test above covers.
    EXPECT_EQ(checkLine(problems[0]).substr(0, 26), "row 2, Title (data tab): t");
    EXPECT_EQ(checkLine(problems[1]), "row 2, Sub Category (data tab): \"canoes\" is not a "
                                      "sub-category of \"for sale / wanted\"");
}

// Row 2 shows that category names match whatever their case; row 3 leaves them empty and takes the
// typed ones.
TEST(RowCheck, AWorkbookWithoutProblemsGivesNone) {
    const Sheet sheet = {{{2, 1}, "Texas > Austin"},    {{2, 2}, "a@example.com"},
                         {{2, 4}, "FOR SALE / WANTED"}, {{2, 5}, "Bicycles"},
                         {{3, 1}, "Ohio > Akron"},      {{3, 2}, "b@example.com"}};
    EXPECT_TRUE(checkRows(layout(), kTyped, cellsOf(sheet)).problems.empty());
}

TEST(RowCheck, TheSummarySaysHowManyRowsWereGoneThrough) {
    const Sheet fine = {{{2, 1}, "Texas > Austin"}, {{2, 2}, "a@example.com"},
                        {{3, 1}, "Ohio > Akron"},   {{3, 2}, "b@example.com"},
                        {{4, 1}, "Ohio > Toledo"},  {{4, 2}, "c@example.com"}};
    // One row with two faults, a city without a region and no e-mail, so rows and problems are
    // counted apart and "row" is singular.
    const Sheet oneBad = {{{2, 1}, "Austin"}, {{2, 2}, ""}};
    // Row 3 is filled but never reached, because the empty city cell of row 2 ends the batch
    // before it begins.
    const Sheet startsEmpty = {{{3, 1}, "Texas > Austin"}, {{3, 2}, "a@example.com"}};
    const struct {
        const char* what;
        const Sheet& sheet;
        const char* summary;
    } rows[] = {
        {"three clean rows", fine, "3 rows checked, no problems found"},
        {"one row, two problems", oneBad, "1 row checked, 2 problems found"},
        {"the first city cell empty", startsEmpty,
         "0 rows checked: the city cell of row 2 is empty"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(checkSummary(checkRows(layout(), kTyped, cellsOf(row.sheet))), row.summary)
            << row.what;
}

} // namespace
} // namespace quillmoor
