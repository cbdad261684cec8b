#pragma once

#include "automation/automation_error.h"

#include <cstdint>
#include <memory>
#include <string>

// The engine reports its failures as automation::AutomationError, numbered and
// worded as the automation host's spreadsheet application reports them.
namespace quillmoor {

class Worksheet {
public:
    virtual ~Worksheet() = default;
    // The cell's displayed text; an empty cell gives the empty text. Rows and
    // columns count from 1; a position outside the sheet raises AutomationError.
    virtual std::string cellText(std::int16_t row, std::int16_t column) = 0;
    // The last column that holds anything (or is formatted), at least 1:
    // every cell to its right is empty.
    virtual std::int16_t usedColumns() = 0;
    // Replaces the cell's content with `text`, kept as text (never a formula).
    virtual void setCellText(std::int16_t row, std::int16_t column, const std::string& text) = 0;
    virtual void setCellBold(std::int16_t row, std::int16_t column) = 0;
    // `colour` is a BGR colour number: low byte red, third byte blue.
    virtual void setCellColour(std::int16_t row, std::int16_t column, std::int32_t colour) = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    // The sheet at a 1-based position; it must be a worksheet.
    virtual std::shared_ptr<Worksheet> worksheet(std::int16_t position) = 0;
    // Writes the workbook under its own name and in its own format.
    virtual void save() = 0;
};

class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    virtual std::shared_ptr<Workbook> open(const std::string& path) = 0;
};

// How the program reaches a spreadsheet engine.
class SpreadsheetEngine {
public:
    virtual ~SpreadsheetEngine() = default;
    // The running application; raises AutomationError when none runs.
    virtual std::shared_ptr<SpreadsheetApplication> attachRunning() = 0;
    // A new instance; raises AutomationError when it cannot be started.
    virtual std::shared_ptr<SpreadsheetApplication> start() = 0;
};

} // namespace quillmoor
