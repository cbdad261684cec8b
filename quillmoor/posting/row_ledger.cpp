#include "row_ledger.h"

#include "trace/time_trace.h"

#include "text/json_text.h"

namespace quillmoor {

std::string statusText(const RowOutcome& outcome) {
    if (namesThePosting(outcome.result))
        return std::string(resultName(outcome.result)) + " " + text::utcTimestamp(outcome.ended) +
               " " + outcome.address;
    if (outcome.result == RowResult::Awaiting)
        return "awaiting confirmation: " + outcome.reason;
    return std::string(resultName(outcome.result)) + ": " + outcome.reason;
}

// The workbook and the message sink are kept by reference and must outlive the ledger.
RowLedger::RowLedger(WorkbookSource& workbook, MessageSink& messages, FileOpener openFile,
                     std::optional<std::string> recordPath)
    : workbook_(workbook), messages_(messages), openFile_(std::move(openFile)),
      recordPath_(std::move(recordPath)) {}

std::string RowLedger::recordPathFor(const std::string& workbook) const {
    return recordPath_ ? *recordPath_ : defaultRecordPath(workbook);
}

RecordFile* RowLedger::fileFor(const std::string& workbook) {
    const std::string path = recordPathFor(workbook);
    if (!file_ || path != openPath_) {
        // The old file goes first, so if opening throws, file_ is null and the next call tries
        // again.
        file_.reset();
        file_ = openFile_(path);
        openPath_ = path;
    }
    return file_.get();
}

bool RowLedger::append(const RowOutcome& outcome) {
    try {
        fileFor(outcome.workbook)->append(recordLine(outcome));
        return true;
    } catch (const RecordError& error) {
        // Dropped so that the next row opens the file afresh instead of going on with one that
        // failed.
        file_.reset();
        messages_.show("Error! The run record " + recordPathFor(outcome.workbook) +
                           " cannot be written: " + error.what(),
                       "Error", MessageIcon::Exclamation);
        return false;
    }
}

bool RowLedger::rowPublishing(const RowOutcome& outcome) {
    return append(outcome);
}

void RowLedger::rowEnded(const RowOutcome& outcome) {
    trace::mark("row " + std::to_string(outcome.row) + " ended");
    bool durable = append(outcome);
    // A row skipped as published keeps the status its publication wrote (its
    // marks may have been made again); one skipped unconfirmed says so.
    if (outcome.result != RowResult::Skipped || outcome.address.empty())
        durable = workbook_.writeStatus(outcome.row, statusText(outcome)) && durable;
    durable = workbook_.SaveWorkbook() && durable;
    trace::mark("row " + std::to_string(outcome.row) + " stored");
    for (const auto& listener : listeners_)
        listener(outcome, durable);
}

PublishedRows RowLedger::publishedRows(const std::string& workbook) {
    try {
        return PublishedRows(fileFor(workbook)->readLines());
    } catch (const RecordError& error) {
        file_.reset();
        messages_.show("Error! The run record " + recordPathFor(workbook) +
                           " cannot be read: " + error.what(),
                       "Error", MessageIcon::Exclamation);
        // Looks the same as the list of a workbook with no record yet; the message alone tells
        // them apart.
        return PublishedRows({});
    }
}

} // namespace quillmoor
