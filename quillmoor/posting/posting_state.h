#pragma once

#include "document.h"
#include "spreadsheet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillmoor {

// The program-wide posting variables, one instance for the whole run. Before
// window load every number is 0, every text empty and every reference empty.
struct PostingState {
    std::shared_ptr<SpreadsheetApplication> objExcel;
    std::shared_ptr<Workbook> objWorkbook;
    std::shared_ptr<Worksheet> objWorksheet;
    std::int16_t intCurrentRow = 0;
    std::int16_t intMailColumn = 0;
    std::int16_t intCityColumn = 0;
    std::int16_t intStep = 0;
    std::string strCity;
    std::string strRegion;
    std::string strFromEMail;
    std::int16_t intElementIndex = 0;
    bool blnHoldStep = false;

    // Self-creating: read while it holds no document, it becomes an empty one.
    Document& docPage() {
        if (!document_)
            document_ = std::make_shared<EmptyDocument>();
        return *document_;
    }
    void setDocPage(std::shared_ptr<Document> document) { document_ = std::move(document); }

private:
    std::shared_ptr<Document> document_;
};

// Row and step counters stop at the top of their 16-bit range instead of wrapping.
inline std::int16_t nextCount(std::int16_t value) {
    return value == INT16_MAX ? value : static_cast<std::int16_t>(value + 1);
}

} // namespace quillmoor
