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

void WorkbookSource::OpenWorkbook(std::int16_t sheet) {
    try {
        objExcel = engine_.attachRunning();
    } catch (const AutomationError&) {
        try {
            objExcel = engine_.start();
        } catch (const AutomationError&) {
            // Reported below, when the workbook cannot be opened without it.
        }
    }
    try {
        if (!objExcel)
            throw AutomationError(automation::HostError::ObjectNotSet);
        const std::string path = controls_.text(TextControl::WorkbookLocation);
        auto workbook = objExcel->open(path);
        auto worksheet = workbook->worksheet(sheet);
        // The workbook opened before stays open, its marks to be saved with this one's.
        if (objWorkbook && objWorkbook != workbook &&
            std::find(earlierWorkbooks_.begin(), earlierWorkbooks_.end(), objWorkbook) ==
                earlierWorkbooks_.end())
            earlierWorkbooks_.push_back(objWorkbook);
        std::erase(earlierWorkbooks_, workbook);
        objWorkbook = std::move(workbook);
        objWorksheet = std::move(worksheet);
        workbookPath_ = std::filesystem::absolute(path).lexically_normal().string();
    } catch (const AutomationError& error) {
        reportError(error);
    }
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

std::string WorkbookSource::FetchRegion(std::int16_t row) {
    const auto value = readFilledCell(row, intCityColumn, "Unable to fetch City...");
    return value ? splitCityCell(*value).region : std::string();
}

bool WorkbookSource::rowHasCity(std::int16_t row) {
    if (!objWorksheet)
        return false;
    try {
        return !objWorksheet->cellText(row, intCityColumn).empty();
    } catch (const AutomationError& error) {
        reportError(error);
        return false;
    }
}

std::optional<WorkbookSource::RowCells> WorkbookSource::peekRow(std::int16_t row) {
    if (!objWorksheet)
        return std::nullopt;
    try {
        const RegionAndCity place = splitCityCell(objWorksheet->cellText(row, intCityColumn));
        return RowCells{.region = place.region,
                        .city = place.city,
                        .email =
                            std::string(trimBlanks(objWorksheet->cellText(row, intMailColumn)))};
    } catch (const AutomationError& error) {
        reportError(error);
        return std::nullopt;
    }
}

bool WorkbookSource::SaveWorkbook() {
    bool saved = true;
    for (const auto& workbook : earlierWorkbooks_)
        saved = saveOne(*workbook) && saved;
    if (objWorkbook)
        saved = saveOne(*objWorkbook) && saved;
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
    // closing is never refused.
    SaveWorkbook();
    objWorksheet.reset();
    objExcel.reset();
    objWorkbook.reset();
    earlierWorkbooks_.clear();
    workbookPath_.clear();
}

} // namespace quillmoor
