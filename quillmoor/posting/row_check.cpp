#include "row_check.h"

#include "city_cell.h"
#include "page_text.h"
#include "sub_category_table.h"

#include <algorithm>

namespace quillmoor {
namespace {

bool knownSubCategory(std::string_view category, std::string_view subCategory) {
    // An unknown category has an empty list, which gives false. Case does not matter: "financial
    // services" matches the table's "Financial services".
    return std::ranges::any_of(subCategoriesOf(category), [&](std::string_view known) {
        return equalIgnoringAsciiCase(known, subCategory);
    });
}

} // namespace

std::string checkLine(const CheckProblem& problem) {
    return "row " + std::to_string(problem.row) + ", " + problem.place + ": " + problem.what;
}

CheckReport checkRows(const CheckLayout& layout, const AdDefaults& defaults,
                      const SheetCells& cells) {
    CheckReport report{.firstRow = layout.firstRow};
    std::vector<CheckProblem>& problems = report.problems;
    for (std::int32_t number = layout.firstRow; number <= INT16_MAX; ++number) {
        const auto row = static_cast<std::int16_t>(number);
        const auto cityCell = cells(row, layout.cityColumn);
        if (!cityCell || cityCell->empty())
            break;
        ++report.rows;
        auto add = [&](std::string place, std::string what) {
            problems.push_back({row, std::move(place), std::move(what)});
        };
        const RegionAndCity place = splitCityCell(*cityCell);
        if (place.region.empty() || place.city.empty())
            add(columnPlace(layout.cityColumn, "City"),
                "the city cell " + inQuotes(*cityCell) + " does not read \"Region > City\"");
        if (trimBlanks(cells(row, layout.mailColumn).value_or("")).empty())
            add(columnPlace(layout.mailColumn, "E-mail"), "no e-mail address");

        const RowCells rowCells = [&](std::int16_t column) { return cells(row, column); };
        const RowAdReading reading = readRowAd(defaults, layout.adColumns, place.region, place.city,
                                               rowCells, layout.workbookFolder);
        for (const RowProblem& problem : reading.problems)
            add(problemPlace(problem), problem.what);

        // Told where the value came from: its column or the data tab.
        auto placeOf = [&](AdField field) {
            return problemPlace({.field = field, .column = reading.from.of(field)});
        };
        const RowAd& ad = reading.ad;
        if (subCategoriesOf(ad.category).empty())
            add(placeOf(AdField::Category),
                inQuotes(ad.category) + " is not one of the site's categories");
        else if (!knownSubCategory(ad.category, ad.subCategory))
            add(placeOf(AdField::SubCategory),
                inQuotes(ad.subCategory) + " is not a sub-category of " + inQuotes(ad.category));
    }
    return report;
}

std::string checkSummary(const CheckReport& report) {
    const auto counted = [](std::size_t count, const char* what) {
        return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
    };
    const std::string rows = counted(static_cast<std::size_t>(report.rows), "row") + " checked";
    if (report.rows == 0)
        return rows + ": the city cell of row " + std::to_string(report.firstRow) + " is empty";
    if (report.problems.empty())
        return rows + ", no problems found";
    return rows + ", " + counted(report.problems.size(), "problem") + " found";
}

} // namespace quillmoor
