/*
 * Builds one row's ad by choosing, for each text field, between the row's own cell and the value
 * typed on the data tab, then filling placeholders and checking price and pictures. readRowAd does
 * not stop at a problem: it gathers them in the order title, text, location, price, pictures,
 * beside whatever could be read. Callers must look at the problems before using the ad, since a
 * title, text or location that failed is left empty while a refused price is kept. problemReason
 * and problemPlace turn the problems into text.
 */
#include "row_ad.h"

#include "page_text.h"
#include "picture_files.h"
#include "placeholders.h"

namespace quillmoor {
namespace {

// Where one field of the ad comes from.
struct Source {
    // Already trimmed. With a column other than 0 it is not empty, as a blank cell is passed over.
    std::string value;
    std::int16_t column = 0; // 0: the data tab
};

Source sourceOf(AdField field, const std::string& typed, const AdColumns& columns,
                const RowCells& cells) {
    // A missing cell and one of blanks alone both fall through to the typed text. With column 4
    // holding " 125.50 " the result is {"125.50", 4}; with "  " it is the typed value and 0. The
    // view points into the cell, so it is copied while the cell still lives.
    if (const std::int16_t column = columns.of(field); column != 0)
        if (const auto cell = cells(column))
            if (const std::string_view value = trimBlanks(*cell); !value.empty())
                return {std::string(value), column};
    return {std::string(trimBlanks(typed)), 0};
}

// A cell's displayed price may carry a currency sign or grouping ("$1,234.00")
// that the site's leading-number reading would turn into 0 or 1: a cell must
// hold the plain number.
bool isPlainNumber(std::string_view text) {
    // One sign may lead and one point may stand anywhere after it: "-5", ".5" and "5." pass,
    // "1.2.3" and "1,234" do not.
    std::size_t at = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (text[at] >= '0' && text[at] <= '9')
            digits = true;
        else if (text[at] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Without a digit "", "+" and "." would pass.
    return digits;
}

} // namespace

RowAdReading readRowAd(const AdDefaults& defaults, const AdColumns& columns,
                       const std::string& region, const std::string& city, const RowCells& cells,
                       const std::string& workbookFolder) {
    RowAdReading reading;
    RowAd& ad = reading.ad;
    const PlaceholderValues values{.city = city, .region = region, .cell = cells};
    auto sourced = [&](AdField field, const std::string& typed) {
        Source found = sourceOf(field, typed, columns, cells);
        // Kept for messages about fields judged later, such as the category in checkRows.
        reading.from.set(field, found.column);
        return found;
    };
    auto filled = [&](AdField field, const Source& source) {
        auto result = fillPlaceholders(source.value, values);
        if (const auto* error = std::get_if<PlaceholderError>(&result)) {
            reading.problems.push_back({field, source.column, error->reason});
            return std::string();
        }
        return std::get<std::string>(std::move(result));
    };

    ad.title = filled(AdField::Title, sourced(AdField::Title, defaults.title));
    ad.text = filled(AdField::Text, sourced(AdField::Text, defaults.text));
    // The row's own location wins; without one the data tab decides, city or its own text.
    const Source location = sourced(AdField::Location, defaults.location);
    // The city goes in as it is, without a pass for placeholders.
    if (location.column == 0 && defaults.locationIsCity)
        ad.location = city;
    else
        ad.location = filled(AdField::Location, location);
    const Source price = sourced(AdField::Price, defaults.price);
    // Only a price from a cell is checked; the typed one goes on as it stands. Neither has
    // placeholders filled.
    if (price.column != 0 && !isPlainNumber(price.value))
        reading.problems.push_back(
            {AdField::Price, price.column,
             "the price \"" + price.value + "\" is not a plain number such as 1234.50"});
    ad.price = price.value;
    ad.category = sourced(AdField::Category, defaults.category).value;
    ad.subCategory = sourced(AdField::SubCategory, defaults.subCategory).value;

    // Pictures have no fallback on the data tab: without a column the ad simply has none.
    if (const std::int16_t column = columns.of(AdField::Pictures); column != 0) {
        const auto cell = cells(column);
        for (std::string& path : picturePaths(cell.value_or(""), workbookFolder)) {
            if (const auto problem = pictureProblem(path))
                reading.problems.push_back({AdField::Pictures, column, *problem});
            else
                ad.pictures.push_back(std::move(path));
        }
    }
    return reading;
}

std::string columnPlace(std::int16_t column, std::string_view what) {
    return "column " + columnLetters(column) + " (" + std::string(what) + ")";
}

std::string problemPlace(const RowProblem& problem) {
    const std::string_view heading = headingOf(problem.field);
    if (problem.column == 0)
        return std::string(heading) + " (data tab)";
    return columnPlace(problem.column, heading);
}

std::string problemReason(const std::vector<RowProblem>& problems) {
    if (problems.empty())
        return {};
    // Three problems give the text of the first followed by "(and 2 more)".
    std::string reason = problemPlace(problems.front()) + ": " + problems.front().what;
    if (problems.size() > 1)
        reason += " (and " + std::to_string(problems.size() - 1) + " more)";
    return reason;
}

} // namespace quillmoor
