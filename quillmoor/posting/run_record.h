#pragma once

#include "row_outcome.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// The run record: one JSON line per row that ended, appended and never
// rewritten. It is what a resumed batch trusts; the workbook's marks are a
// view of it.
std::string recordLine(const RowOutcome& outcome);

// Where a workbook's record goes unless the user names a file.
std::string defaultRecordPath(const std::string& workbookPath);

// What a resumed batch needs of one line.
struct RecordedRow {
    std::string workbook;
    std::int16_t row = 0;
    std::string region;
    std::string city;
    std::string email;
    RowResult result = RowResult::Failed;
    std::string ended;
    std::string address = {};
    std::string step = {};
    std::string reason = {};
    std::string task = {};
    std::string digest = {};
};

// What the record says of a posting that is out: where it is, when it was
// last published or renewed, what it was filled with, and whether it is deleted.
struct PostedRow {
    std::string address;
    std::string since; // the time of its last publish or renewal, as the record writes it
    std::string digest;
    bool deleted = false;
};

// Nothing for a line that is not a row's record (a line torn by a sudden
// stop, or someone else's).
std::optional<RecordedRow> readRecordLine(std::string_view line);

class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The record's file. append() returns once the line is on disk; both raise
// RecordError with the reason.
class RecordFile {
public:
    virtual ~RecordFile() = default;
    virtual void append(const std::string& line) = 0;
    virtual std::vector<std::string> readLines() = 0;
};

// The rows a record lists as published, for resuming a batch, and those whose
// last word is the line written before the press that publishes: a run ended
// between that press and the confirmation (or gave up waiting for it), and
// the ad may be out.
class PublishedRows {
public:
    explicit PublishedRows(const std::vector<std::string>& lines);

    // The row's record when it was published with the same region, city and
    // e-mail text it holds now.
    const RecordedRow* find(const std::string& workbook, std::int16_t row,
                            const std::string& region, const std::string& city,
                            const std::string& email) const;
    // As find, for a row not listed as published whose last line (skips
    // aside) says it was being published.
    const RecordedRow* findUnconfirmed(const std::string& workbook, std::int16_t row,
                                       const std::string& region, const std::string& city,
                                       const std::string& email) const;

    struct Summary {
        int rows = 0; // distinct rows published
        std::int16_t highestRow = 0;
        RecordedRow last; // the latest line
    };
    std::optional<Summary> summary(const std::string& workbook) const;
    // The last line (skips aside) of each row of the workbook, by row number,
    // whatever its cells held then; the rows whose last line is a failure.
    const RecordedRow* lastWord(const std::string& workbook, std::int16_t row) const;
    std::vector<std::int16_t> failedRows(const std::string& workbook) const;
    // The posting a row of the workbook put out, whatever its cells hold now;
    // nothing when the record lists none.
    const PostedRow* posted(const std::string& workbook, std::int16_t row) const;

private:
    // What a line says of the posting its row put out.
    void keepPosted(const RecordedRow& row);
    // The same workbook, row and cell texts.
    static bool sameRow(const RecordedRow& a, const RecordedRow& b);
    // A failed line of a posting whose publishing press went, ended while
    // the answer to it was awaited.
    static bool awaitedConfirmation(const RecordedRow& row,
                                    const std::vector<RecordedRow>& lastWords);
    static const RecordedRow* findIn(const std::vector<RecordedRow>& entries,
                                     const std::string& workbook, std::int16_t row,
                                     const std::string& region, const std::string& city,
                                     const std::string& email);

    std::vector<RecordedRow> published_;
    std::vector<RecordedRow> unconfirmed_;
    std::map<std::pair<std::string, std::int16_t>, RecordedRow> lastByRow_;
    std::map<std::pair<std::string, std::int16_t>, PostedRow> posted_;
};

} // namespace quillmoor
