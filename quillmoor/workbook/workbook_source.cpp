#include "workbook_source.h"

#include "city_cell.h"
#include "page_text.h"

namespace quillmoor {
namespace {

using automation::AutomationError;

constexpr std::int32_t kRed = 255;       // BGR: low byte red
constexpr std::int32_t kBlue = 0xFF0000; // BGR: third byte blue

} // namespace

WorkbookSource::WorkbookSource(PostingState& state, SpreadsheetEngine& engine,
                               MessageSink& messages, const MainWindowControls& controls)
    : state_(state), engine_(engine), messages_(messages), controls_(controls) {}

void WorkbookSource::reportError(const AutomationError& error) {
    messages_.show("Error! " + std::to_string(error.number()) + " " + error.description(), "Error",
                   MessageIcon::Exclamation);
}

void WorkbookSource::OpenWorkbook(std::int16_t sheet) {
    try {
        state_.objExcel = engine_.attachRunning();
    } catch (const AutomationError&) {
        try {
            state_.objExcel = engine_.start();
        } catch (const AutomationError&) {
            // Reported below, when the workbook cannot be opened without it.
        }
    }
    try {
        if (!state_.objExcel)
            throw AutomationError(automation::HostError::ObjectNotSet);
        state_.objWorkbook = state_.objExcel->open(controls_.text(TextControl::WorkbookLocation));
        state_.objWorksheet = state_.objWorkbook->worksheet(sheet);
    } catch (const AutomationError& error) {
        reportError(error);
    }
}

bool WorkbookSource::requireWorksheet() {
    if (state_.objWorksheet)
        return true;
    messages_.show("No workbook is open. Press Start Placement first.", kApplicationTitle,
                   MessageIcon::None);
    return false;
}

std::optional<std::string> WorkbookSource::readCell(std::int16_t row, std::int16_t column) {
    if (!requireWorksheet())
        return std::nullopt;
    try {
        return state_.objWorksheet->cellText(row, column);
    } catch (const AutomationError& error) {
        reportError(error);
        return std::nullopt;
    }
}

void WorkbookSource::markCell(std::int16_t row, std::int16_t column, std::int32_t colour) {
    try {
        state_.objWorksheet->setCellBold(row, column);
        state_.objWorksheet->setCellColour(row, column, colour);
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
    const auto value = readFilledCell(row, state_.intMailColumn, "Unable to fetch Mail ID...");
    if (!value)
        return {};
    std::string address(trimBlanks(*value));
    markCell(row, state_.intMailColumn, kRed);
    return address;
}

std::string WorkbookSource::FetchCity(std::int16_t row) {
    const auto value = readFilledCell(row, state_.intCityColumn, "Unable to fetch City...");
    if (!value)
        return {};
    std::string city = splitCityCell(*value).city;
    markCell(row, state_.intCityColumn, kBlue);
    return city;
}

std::string WorkbookSource::FetchRegion(std::int16_t row) {
    const auto value = readFilledCell(row, state_.intCityColumn, "Unable to fetch City...");
    return value ? splitCityCell(*value).region : std::string();
}

bool WorkbookSource::rowHasCity(std::int16_t row) {
    if (!state_.objWorksheet)
        return false;
    try {
        return !state_.objWorksheet->cellText(row, state_.intCityColumn).empty();
    } catch (const AutomationError&) {
        return false;
    }
}

void WorkbookSource::CloseWorkbook() {
    try {
        if (state_.objWorkbook)
            state_.objWorkbook->save();
    } catch (const AutomationError& error) {
        // The marks would be lost without a word: say so, but never refuse closing.
        reportError(error);
    }
    state_.objWorksheet.reset();
    state_.objExcel.reset();
    state_.objWorkbook.reset();
}

} // namespace quillmoor
