#pragma once

#include "message_sink.h"
#include "row_outcome.h"
#include "run_record.h"
#include "workbook_source.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// What a row's status cell says: "published TIME ADDRESS" or "failed: REASON".
std::string statusText(const RowOutcome& outcome);

// The one place that hears how each row ended and passes it on, durable
// before visible: the record line reaches the disk, the workbook is stored
// with the row's marks and status cell, and only then do the listeners
// (status bar, batch) hear of it.
class RowLedger {
public:
    using FileOpener = std::function<std::unique_ptr<RecordFile>(const std::string& path)>;
    // `durable` is false when the record or the workbook could not be written.
    using Listener = std::function<void(const RowOutcome& outcome, bool durable)>;

    // `recordPath` names one record for every workbook; without it each
    // workbook has its own beside it.
    RowLedger(WorkbookSource& workbook, MessageSink& messages, FileOpener openFile,
              std::optional<std::string> recordPath = std::nullopt);

    void listen(Listener listener) { listeners_.push_back(std::move(listener)); }
    void rowEnded(const RowOutcome& outcome);
    // Before the press that publishes: the record's line that the row is
    // being published, on disk; false (told to the user) when it cannot be.
    bool rowPublishing(const RowOutcome& outcome);

    std::string recordPathFor(const std::string& workbook) const;
    // The rows the workbook's record lists as published; none when it has no
    // record yet or it cannot be read (told to the user).
    PublishedRows publishedRows(const std::string& workbook);

private:
    RecordFile* fileFor(const std::string& workbook);
    bool append(const RowOutcome& outcome);

    WorkbookSource& workbook_;
    MessageSink& messages_;
    FileOpener openFile_;
    std::optional<std::string> recordPath_;
    std::string openPath_;
    std::unique_ptr<RecordFile> file_;
    std::vector<Listener> listeners_;
};

} // namespace quillmoor
