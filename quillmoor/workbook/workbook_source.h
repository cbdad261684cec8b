#pragma once

#include "ad_columns.h"
#include "main_window_controls.h"
#include "message_sink.h"
#include "posting_row.h"
#include "spreadsheet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// What opening a workbook came to: its objects, or the failure to tell.
struct OpenedWorkbook {
    std::shared_ptr<SpreadsheetApplication> application = {};
    std::shared_ptr<Workbook> workbook = {};
    std::shared_ptr<Worksheet> worksheet = {};
    std::string path = {};
    std::optional<automation::AutomationError> failure = {};
};

// The running spreadsheet application, else a new one; null when neither can be had.
std::shared_ptr<SpreadsheetApplication> reachApplication(SpreadsheetEngine& engine);

// Opens the workbook at `path` and its sheet at `sheet` through the engine
// alone, so that it may run away from the window's thread; the workbook
// source adopts what it gives.
OpenedWorkbook openWorkbookIn(SpreadsheetEngine& engine, const std::string& path,
                              std::int16_t sheet);

// Supplies each posting's region, city and e-mail address from one workbook
// row, and marks the cells a posting used: bold, blue for the city and red for
// the e-mail address. Failures are told to the user in message boxes. It is
// the only owner of the spreadsheet application, workbook and worksheet.
class WorkbookSource {
public:
    WorkbookSource(SpreadsheetEngine& engine, MessageSink& messages,
                   const MainWindowControls& controls);

    // The columns of the city cells and of the e-mail addresses, counted from 1.
    void useColumns(std::int16_t cityColumn, std::int16_t mailColumn);
    // The columns that give each row its own ad fields and its status.
    void useAdColumns(const AdColumns& columns) { adColumns_ = columns; }
    const AdColumns& adColumns() const { return adColumns_; }
    // Takes the columns the headings row above `startRow` names, with the
    // `named` ones winning over them.
    void findAdColumns(std::int16_t startRow, const AdColumns& named);
    // The headings row's texts, column A first, and the two columns.
    const std::vector<std::string>& headings() const { return headings_; }
    std::int16_t cityColumn() const { return intCityColumn; }
    std::int16_t mailColumn() const { return intMailColumn; }
    // The column whose heading in that headings row reads `heading` (any case,
    // blanks around it aside); the first when several do.
    std::optional<std::int16_t> headingColumn(std::string_view heading) const;
    // A cell of a row's ad: nothing for a column outside the sheet (quietly)
    // or when it cannot be read (reported).
    std::optional<std::string> adCell(std::int16_t row, std::int16_t column);
    // Writes the row's status cell when there is a status column; a failure
    // is reported and gives false.
    bool writeStatus(std::int16_t row, const std::string& text);
    // The folder of the open workbook, where relative picture paths start.
    std::string workbookFolder() const;
    // Opens the workbook named in the main window and its sheet at `sheet`.
    void OpenWorkbook(std::int16_t sheet);
    // Keeps a workbook opened elsewhere (see openWorkbookIn), or tells why it
    // could not be opened. The workbook open before stays open.
    void adoptWorkbook(OpenedWorkbook opened);
    std::string FetchMailID(std::int16_t row);
    std::string FetchCity(std::int16_t row);
    std::string FetchRegion(std::int16_t row);
    // Without storing nothing is stored, closing included (a rehearsal leaves
    // every workbook as it was on disk).
    void setStoring(bool storing) { storing_ = storing; }
    // Stores the open workbooks with their marks; a failure is reported and
    // gives false.
    bool SaveWorkbook();
    // Saves every workbook opened since the start and lets go of them. A
    // failed save is reported; closing goes on.
    void CloseWorkbook();
    // The open workbook's absolute path; empty while none is open.
    const std::string& workbookPath() const { return workbookPath_; }

    bool hasWorksheet() const { return objWorksheet != nullptr; }
    // Hears every failure after it has been told to the user (a batch stops on it).
    void setErrorListener(std::function<void(const automation::AutomationError&)> listener) {
        errorListener_ = std::move(listener);
    }
    // As hasWorksheet, but tells the user when there is none.
    bool requireWorksheet();

    // The row's cells a posting uses, from column A to the city, e-mail, ad
    // and headings columns and `alsoUpTo`, read once, with no message for
    // an empty cell and no mark; nothing when a cell cannot be read
    // (reported) or no workbook is open. The ad is left for the caller.
    std::optional<PostingRow> readRow(std::int16_t row, std::int16_t alsoUpTo = 0);
    // What FetchCity and FetchMailID do to a row already read: the cell's mark,
    // or for an empty e-mail cell the message. They give the city and the address.
    std::string FetchCity(const PostingRow& row);
    std::string FetchMailID(const PostingRow& row);
    // The row's region, city and e-mail address, with no message and no mark;
    // nothing when the cells cannot be read (reported).
    struct RowCells {
        std::string cityCell; // as it stands, for quoting
        std::string region;
        std::string city;
        std::string email;
    };
    std::optional<RowCells> peekRow(std::int16_t row);
    // Marks a row posted earlier as its posting did (city blue, e-mail red,
    // both bold): a run killed while storing leaves the record ahead of the file.
    void markPosted(std::int16_t row);

private:
    // The cell's text, or nothing when the cell cannot be read (reported).
    std::optional<std::string> readCell(std::int16_t row, std::int16_t column);
    // The texts of a headings row from column A on, up to the last heading
    // before a run of empty cells.
    std::vector<std::string> readHeadings(std::int16_t row);
    // As readCell, but an empty cell is told to the user with `emptyMessage` and gives nothing.
    std::optional<std::string> readFilledCell(std::int16_t row, std::int16_t column,
                                              const char* emptyMessage);
    void markCell(std::int16_t row, std::int16_t column, std::int32_t colour);
    void reportError(const automation::AutomationError& error);
    bool saveOne(Workbook& workbook);

    SpreadsheetEngine& engine_;
    MessageSink& messages_;
    const MainWindowControls& controls_;
    std::shared_ptr<SpreadsheetApplication> objExcel;
    std::shared_ptr<Workbook> objWorkbook;
    std::shared_ptr<Worksheet> objWorksheet;
    // Workbooks opened by an earlier Start Placement: they stay open and are
    // saved with the current one.
    std::vector<std::shared_ptr<Workbook>> earlierWorkbooks_;
    std::string workbookPath_;
    bool storing_ = true;
    // Every open workbook was stored by us and nothing was marked or written
    // since: closing has nothing to save.
    bool storedUnchanged_ = false;
    std::function<void(const automation::AutomationError&)> errorListener_;
    std::int16_t intCityColumn = 0;
    std::int16_t intMailColumn = 0;
    AdColumns adColumns_;
    std::vector<std::string> headings_;
};

} // namespace quillmoor
