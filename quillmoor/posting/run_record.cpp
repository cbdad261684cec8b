/*
 * Turns row outcomes into single JSON lines and reads such lines back to learn which rows are
 * already published. recordLine and readRecordLine must agree on key names and value types, since
 * a line lacking a key the reader needs is dropped. PublishedRows parses its lines once, keeps the
 * published ones in their given order, and answers find and summary from that list.
 */
#include "run_record.h"

#include "text/json_text.h"

#include <set>

namespace quillmoor {
namespace {

using text::jsonString;

// A missing key and a value that is not a string both give null. The pointer leads into the object
// and is good only while the object lives.
const std::string* textField(const text::JsonObject& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : std::get_if<std::string>(&found->second);
}

// Goes through resultName, so the words written and the words read cannot drift apart. The match
// is exact: "Published" gives nothing.
std::optional<RowResult> resultNamed(std::string_view name) {
    for (RowResult result : {RowResult::Published, RowResult::Failed, RowResult::Skipped})
        if (resultName(result) == name)
            return result;
    return std::nullopt;
}

} // namespace

std::string recordLine(const RowOutcome& outcome) {
    // No line end is added here; DurableRecordFile adds it when it appends.
    return "{\"workbook\":" + jsonString(outcome.workbook) +
           ",\"row\":" + std::to_string(outcome.row) + ",\"region\":" + jsonString(outcome.region) +
           ",\"city\":" + jsonString(outcome.city) + ",\"email\":" + jsonString(outcome.email) +
           ",\"outcome\":" + jsonString(resultName(outcome.result)) +
           ",\"step\":" + jsonString(stepName(outcome.step)) +
           ",\"reason\":" + jsonString(outcome.reason) +
           ",\"address\":" + jsonString(outcome.address) +
           ",\"started\":" + jsonString(text::utcTimestamp(outcome.started)) +
           ",\"ended\":" + jsonString(text::utcTimestamp(outcome.ended)) + "}";
}

std::string defaultRecordPath(const std::string& workbookPath) {
    // Added after the full name, so "ads.xlsx" gives "ads.xlsx.quillmoor.jsonl" and stays apart
    // from the record of "ads.xls".
    return workbookPath + ".quillmoor.jsonl";
}

std::optional<RecordedRow> readRecordLine(std::string_view line) {
    const auto object = text::parseFlatJsonObject(line);
    if (!object)
        return std::nullopt;
    RecordedRow row;
    const struct {
        const char* key;
        std::string RecordedRow::*field;
    } texts[] = {{"workbook", &RecordedRow::workbook},
                 {"region", &RecordedRow::region},
                 {"city", &RecordedRow::city},
                 {"email", &RecordedRow::email},
                 {"ended", &RecordedRow::ended}};
    // The step, reason, address and started keys are not asked for, so a line without them still
    // counts.
    for (const auto& [key, field] : texts) {
        const std::string* value = textField(*object, key);
        if (value == nullptr)
            return std::nullopt;
        row.*field = *value;
    }
    const std::string* outcome = textField(*object, "outcome");
    const auto number = object->find("row");
    const auto* rowNumber =
        number == object->end() ? nullptr : std::get_if<std::int64_t>(&number->second);
    // The range is checked on the 64-bit number before it is narrowed: 32768 is refused here,
    // where the cast would turn it into -32768.
    if (outcome == nullptr || rowNumber == nullptr || *rowNumber < 1 || *rowNumber > INT16_MAX)
        return std::nullopt;
    const auto result = resultNamed(*outcome);
    if (!result)
        return std::nullopt;
    row.result = *result;
    row.row = static_cast<std::int16_t>(*rowNumber);
    return row;
}

PublishedRows::PublishedRows(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (auto row = readRecordLine(line); row && row->result == RowResult::Published)
            published_.push_back(std::move(*row));
}

const RecordedRow* PublishedRows::find(const std::string& workbook, std::int16_t row,
                                       const std::string& region, const std::string& city,
                                       const std::string& email) const {
    // The texts must match exactly, case included, so a row whose city was edited since is not
    // taken as published. The pointer leads into this object's list and must not outlive it.
    for (const auto& entry : published_)
        if (entry.workbook == workbook && entry.row == row && entry.region == region &&
            entry.city == city && entry.email == email)
            return &entry;
    return nullptr;
}

std::optional<PublishedRows::Summary> PublishedRows::summary(const std::string& workbook) const {
    Summary summary;
    std::set<std::int16_t> rows;
    for (const auto& entry : published_) {
        if (entry.workbook != workbook)
            continue;
        rows.insert(entry.row);
        // Overwritten on each match, so the last line wins. Lines for rows 2, 5 and 2 give two
        // rows, highest row 5, and the second line for row 2 as the last.
        summary.last = entry;
    }
    if (rows.empty())
        return std::nullopt;
    summary.rows = static_cast<int>(rows.size());
    summary.highestRow = *rows.rbegin();
    return summary;
}

} // namespace quillmoor
