#include "workbook_source.h"

#include "city_cell.h"
#include "page_text.h"

#include <algorithm>
#include <filesystem>

namespace quillmoor {
namespace {

using automation::AutomationError;

constexpr std::int32_t kRed = 255;       // BGR: low byte red
constexpr std::int32_t kBlue = 0xFF0000; // BGR: third byte blue

// The heading of the column that names each row's account (its browser profile).
constexpr const char* kAccountHeading = "Account";

// A headings row ends where this many cells in a row are empty, or at the last column read.
constexpr int kEmptyCellsAfterHeadings = 16;
// Also small enough for the std::int16_t column that adCell takes.
constexpr int kLastHeadingColumn = 1024;

} // namespace

WorkbookSource::WorkbookSource(SpreadsheetEngine& engine, MessageSink& messages,
                               const MainWindowControls& controls)
    : engine_(engine), messages_(messages), controls_(controls) {}

void WorkbookSource::useColumns(std::int16_t cityColumn, std::int16_t mailColumn) {
    intCityColumn = cityColumn;
    intMailColumn = mailColumn;
}

void WorkbookSource::reportError(const AutomationError& error) {
    messages_.show("Error! " + std::to_string(error.number()) + " " + error.description(), "Error",
                   MessageIcon::Exclamation);
    if (errorListener_)
        errorListener_(error);
}

// Only AutomationError is caught at either step; anything else passes to the caller.
std::shared_ptr<SpreadsheetApplication> reachApplication(SpreadsheetEngine& engine) {
    try {
        return engine.attachRunning();
    } catch (const AutomationError&) {
        try {
            return engine.start();
        } catch (const AutomationError&) {
            // Told when the workbook cannot be opened without it.
            return nullptr;
        }
    }
}

OpenedWorkbook openWorkbookIn(SpreadsheetEngine& engine, const std::string& path,
                              std::int16_t sheet) {
    OpenedWorkbook opened{.application = reachApplication(engine), .path = path};
    try {
        // Thrown inside the try so that a missing application ends in opened.failure, like an
        // error from open or worksheet.
        if (!opened.application)
            throw AutomationError(automation::HostError::ObjectNotSet);
        opened.workbook = opened.application->open(path);
        opened.worksheet = opened.workbook->worksheet(sheet);
    } catch (const AutomationError& error) {
        // The workbook may have opened although its sheet could not be had; it is dropped so that
        // a failed result carries no workbook.
        opened.workbook.reset();
        opened.failure = error;
    }
    return opened;
}

void WorkbookSource::OpenWorkbook(std::int16_t sheet) {
    adoptWorkbook(openWorkbookIn(engine_, controls_.text(TextControl::WorkbookLocation), sheet));
}

void WorkbookSource::adoptWorkbook(OpenedWorkbook opened) {
    objExcel = std::move(opened.application);
    if (opened.failure) {
        reportError(*opened.failure);
        return;
    }
    // The workbook opened before stays open, its marks to be saved with this one's.
    if (objWorkbook && objWorkbook != opened.workbook &&
        std::find(earlierWorkbooks_.begin(), earlierWorkbooks_.end(), objWorkbook) ==
            earlierWorkbooks_.end())
        earlierWorkbooks_.push_back(objWorkbook);
    std::erase(earlierWorkbooks_, opened.workbook);
    objWorkbook = std::move(opened.workbook);
    objWorksheet = std::move(opened.worksheet);
    storedUnchanged_ = false;
    workbookPath_ = std::filesystem::absolute(opened.path).lexically_normal().string();
}

bool WorkbookSource::requireWorksheet() {
    if (objWorksheet)
        return true;
    messages_.show("No workbook is open. Press Start Placement first.", kApplicationTitle,
                   MessageIcon::None);
    return false;
}

std::optional<std::string> WorkbookSource::readCell(std::int16_t row, std::int16_t column) {
    if (!requireWorksheet())
        return std::nullopt;
    try {
        return objWorksheet->cellText(row, column);
    } catch (const AutomationError& error) {
        reportError(error);
        return std::nullopt;
    }
}

void WorkbookSource::markCell(std::int16_t row, std::int16_t column, std::int32_t colour) {
    storedUnchanged_ = false;
    try {
        objWorksheet->setCellBold(row, column);
        objWorksheet->setCellColour(row, column, colour);
    } catch (const AutomationError& error) {
        reportError(error);
    }
}

std::optional<std::string> WorkbookSource::readFilledCell(std::int16_t row, std::int16_t column,
                                                          const char* emptyMessage) {
    auto value = readCell(row, column);
    if (value && value->empty()) {
        messages_.show(emptyMessage, kApplicationTitle, MessageIcon::None);
        return std::nullopt;
    }
    return value;
}

// Reading also marks: the cell turns bold and red once its text is taken. A failed mark is
// reported, but the address is still returned.
std::string WorkbookSource::FetchMailID(std::int16_t row) {
    const auto value = readFilledCell(row, intMailColumn, "Unable to fetch Mail ID...");
    if (!value)
        return {};
    std::string address(trimBlanks(*value));
    markCell(row, intMailColumn, kRed);
    return address;
}

std::string WorkbookSource::FetchCity(std::int16_t row) {
    const auto value = readFilledCell(row, intCityColumn, "Unable to fetch City...");
    if (!value)
        return {};
    std::string city = splitCityCell(*value).city;
    markCell(row, intCityColumn, kBlue);
    return city;
}

// Leaves the cell unmarked, unlike FetchCity, which reads the same cell.
std::string WorkbookSource::FetchRegion(std::int16_t row) {
    const auto value = readFilledCell(row, intCityColumn, "Unable to fetch City...");
    return value ? splitCityCell(*value).region : std::string();
}

std::optional<PostingRow> WorkbookSource::readRow(std::int16_t row, std::int16_t alsoUpTo) {
    if (!objWorksheet)
        return std::nullopt;
    std::int16_t last = std::max(
        {intCityColumn, intMailColumn, alsoUpTo, static_cast<std::int16_t>(headings_.size())});
    for (const AdFieldName& field : kAdFieldNames)
        last = std::max(last, adColumns_.of(field.field));
    PostingRow read{.number = row};
    read.cells.reserve(static_cast<std::size_t>(last));
    for (std::int16_t column = 1; column <= last; ++column) {
        try {
            read.cells.push_back(objWorksheet->cellText(row, column));
        } catch (const AutomationError& error) {
            // Past the sheet's last column every cell is empty; a row outside it is told.
            if (column > 1 && error.is(automation::HostError::ApplicationDefined))
                break;
            reportError(error);
            return std::nullopt;
        }
    }
    read.cityCell = read.cell(intCityColumn).value_or("");
    const RegionAndCity place = splitCityCell(read.cityCell);
    read.region = place.region;
    read.city = place.city;
    read.email = std::string(trimBlanks(read.cell(intMailColumn).value_or("")));
    if (const auto column = headingColumn(kAccountHeading))
        read.account = std::string(trimBlanks(read.cell(*column).value_or("")));
    return read;
}

std::string WorkbookSource::FetchCity(const PostingRow& row) {
    if (row.cityCell.empty()) {
        messages_.show("Unable to fetch City...", kApplicationTitle, MessageIcon::None);
        return {};
    }
    markCell(row.number, intCityColumn, kBlue);
    return row.city;
}

std::string WorkbookSource::FetchMailID(const PostingRow& row) {
    if (row.cell(intMailColumn).value_or("").empty()) {
        messages_.show("Unable to fetch Mail ID...", kApplicationTitle, MessageIcon::None);
        return {};
    }
    markCell(row.number, intMailColumn, kRed);
    return row.email;
}

std::optional<WorkbookSource::RowCells> WorkbookSource::peekRow(std::int16_t row) {
    if (!objWorksheet)
        return std::nullopt;
    try {
        std::string cityCell = objWorksheet->cellText(row, intCityColumn);
        const RegionAndCity place = splitCityCell(cityCell);
        return RowCells{.cityCell = std::move(cityCell),
                        .region = place.region,
                        .city = place.city,
                        .email =
                            std::string(trimBlanks(objWorksheet->cellText(row, intMailColumn)))};
    } catch (const AutomationError& error) {
        reportError(error);
        return std::nullopt;
    }
}

void WorkbookSource::markPosted(std::int16_t row) {
    // Tested here because markCell uses the worksheet without looking.
    if (!objWorksheet)
        return;
    markCell(row, intCityColumn, kBlue);
    markCell(row, intMailColumn, kRed);
}

std::vector<std::string> WorkbookSource::readHeadings(std::int16_t row) {
    std::vector<std::string> headings;
    if (row < 1)
        return headings;
    // Past the used columns every cell is empty: asking for them costs a call each.
    std::int16_t used = 0;
    try {
        used = objWorksheet ? objWorksheet->usedColumns() : 0;
    } catch (const AutomationError& error) {
        reportError(error);
        return headings;
    }
    const int last = std::min<int>(kLastHeadingColumn, used);
    int emptyRun = 0;
    for (int column = 1; column <= last && emptyRun < kEmptyCellsAfterHeadings; ++column) {
        const auto text = adCell(row, static_cast<std::int16_t>(column));
        if (!text)
            break;
        emptyRun = trimBlanks(*text).empty() ? emptyRun + 1 : 0;
        headings.push_back(*text);
    }
    headings.resize(headings.size() - static_cast<std::size_t>(emptyRun));
    return headings;
}

void WorkbookSource::findAdColumns(std::int16_t startRow, const AdColumns& named) {
    headings_ = readHeadings(static_cast<std::int16_t>(startRow - 1));
    adColumns_ = withNamedColumns(columnsFromHeadings(headings_), named);
}

std::optional<std::int16_t> WorkbookSource::headingColumn(std::string_view heading) const {
    const std::string_view wanted = trimBlanks(heading);
    for (std::size_t index = 0; index < headings_.size(); ++index)
        if (!wanted.empty() && equalIgnoringAsciiCase(trimBlanks(headings_[index]), wanted))
            return static_cast<std::int16_t>(index + 1);
    return std::nullopt;
}

std::optional<std::string> WorkbookSource::adCell(std::int16_t row, std::int16_t column) {
    if (!objWorksheet)
        return std::nullopt;
    try {
        return objWorksheet->cellText(row, column);
    } catch (const AutomationError& error) {
        // A position outside the sheet is the office's application-defined error.
        if (!error.is(automation::HostError::ApplicationDefined))
            reportError(error);
        return std::nullopt;
    }
}

bool WorkbookSource::writeStatus(std::int16_t row, const std::string& text) {
    const std::int16_t column = adColumns_.of(AdField::Status);
    if (column == 0 || !objWorksheet)
        return true;
    try {
        storedUnchanged_ = false;
        objWorksheet->setCellText(row, column, text);
        return true;
    } catch (const AutomationError& error) {
        reportError(error);
        return false;
    }
}

std::string WorkbookSource::workbookFolder() const {
    return std::filesystem::path(workbookPath_).parent_path().string();
}

bool WorkbookSource::SaveWorkbook() {
    if (!storing_)
        return true;
    bool saved = true;
    for (const auto& workbook : earlierWorkbooks_)
        saved = saveOne(*workbook) && saved;
    if (objWorkbook)
        saved = saveOne(*objWorkbook) && saved;
    storedUnchanged_ = saved;
    return saved;
}

bool WorkbookSource::saveOne(Workbook& workbook) {
    try {
        workbook.save();
        return true;
    } catch (const AutomationError& error) {
        reportError(error);
        return false;
    }
}

void WorkbookSource::CloseWorkbook() {
    // A failed save is told (the marks would be lost without a word), but
    // closing is never refused. What each row's end stored needs no second store.
    if (!storedUnchanged_)
        SaveWorkbook();
    objWorksheet.reset();
    objExcel.reset();
    objWorkbook.reset();
    earlierWorkbooks_.clear();
    workbookPath_.clear();
}

} // namespace quillmoor
