#pragma once

#include "main_window_controls.h"
#include "message_sink.h"
#include "posting_state.h"
#include "spreadsheet.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillmoor {

// Supplies each posting's region, city and e-mail address from one workbook
// row, and marks the cells a posting used: bold, blue for the city and red for
// the e-mail address. Failures are told to the user in message boxes.
class WorkbookSource {
public:
    WorkbookSource(PostingState& state, SpreadsheetEngine& engine, MessageSink& messages,
                   const MainWindowControls& controls);

    // Opens the workbook named in the main window and its sheet at `sheet`.
    void OpenWorkbook(std::int16_t sheet);
    std::string FetchMailID(std::int16_t row);
    std::string FetchCity(std::int16_t row);
    std::string FetchRegion(std::int16_t row);
    // Saves the workbook and lets go of it. A failed save is reported; closing goes on.
    void CloseWorkbook();

    // False until a worksheet has been opened; then tells the user once.
    bool requireWorksheet();

    // Whether the row's city cell holds anything: a quiet look for unattended
    // runs, with no message and no mark.
    bool rowHasCity(std::int16_t row);

private:
    // The cell's text, or nothing when the cell cannot be read (reported).
    std::optional<std::string> readCell(std::int16_t row, std::int16_t column);
    // As readCell, but an empty cell is told to the user with `emptyMessage` and gives nothing.
    std::optional<std::string> readFilledCell(std::int16_t row, std::int16_t column,
                                              const char* emptyMessage);
    void markCell(std::int16_t row, std::int16_t column, std::int32_t colour);
    void reportError(const automation::AutomationError& error);

    PostingState& state_;
    SpreadsheetEngine& engine_;
    MessageSink& messages_;
    const MainWindowControls& controls_;
};

} // namespace quillmoor
