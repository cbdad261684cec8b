#include "run_record.h"

#include "text/json_text.h"
#include "text/utf_convert.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace quillmoor {
namespace {

// A missing key and a value that is not a string both give null. The pointer leads into the object
// and is good only while the object lives.
const std::string* textField(const text::JsonObject& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : std::get_if<std::string>(&found->second);
}

std::optional<RowResult> resultNamed(std::string_view name) {
    for (RowResult result :
         {RowResult::Published, RowResult::Failed, RowResult::Skipped, RowResult::Publishing,
          RowResult::Awaiting, RowResult::Renewed, RowResult::Updated, RowResult::Deleted})
        if (resultName(result) == name)
            return result;
    return std::nullopt;
}

} // namespace

std::string recordLine(const RowOutcome& outcome) {
    // Keys in this order, no blanks, text other than ASCII as it is: the lines
    // of earlier runs read the same.
    const auto text = [](std::string_view value) { return text::toValidUtf8(value); };
    nlohmann::ordered_json line = {
        {"workbook", text(outcome.workbook)},
        {"row", outcome.row},
        {"region", text(outcome.region)},
        {"city", text(outcome.city)},
        {"email", text(outcome.email)},
        {"outcome", text(resultName(outcome.result))},
        {"step", text(outcome.page.empty() ? stepName(outcome.step) : outcome.page)},
        {"reason", text(outcome.reason)},
        {"address", text(outcome.address)},
        {"started", text::utcTimestamp(outcome.started)},
        {"ended", text::utcTimestamp(outcome.ended)},
    };
    // Only where they say something, after the rest.
    if (!outcome.task.empty())
        line["task"] = text(outcome.task);
    if (!outcome.digest.empty())
        line["digest"] = text(outcome.digest);
    return line.dump();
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
    if (outcome == nullptr || rowNumber == nullptr || *rowNumber < 1 || *rowNumber > INT16_MAX)
        return std::nullopt;
    const auto result = resultNamed(*outcome);
    if (!result)
        return std::nullopt;
    row.result = *result;
    row.row = static_cast<std::int16_t>(*rowNumber);
    // Not required: lines of other writers may leave them out.
    if (const std::string* address = textField(*object, "address"))
        row.address = *address;
    if (const std::string* step = textField(*object, "step"))
        row.step = *step;
    if (const std::string* reason = textField(*object, "reason"))
        row.reason = *reason;
    if (const std::string* task = textField(*object, "task"))
        row.task = *task;
    if (const std::string* digest = textField(*object, "digest"))
        row.digest = *digest;
    return row;
}

PublishedRows::PublishedRows(const std::vector<std::string>& lines) {
    std::vector<RecordedRow> lastWords;
    for (const auto& line : lines) {
        auto row = readRecordLine(line);
        // A skip says nothing new of whether the row is out; nor does a
        // failure waiting for the answer to the press that publishes.
        if (!row || row->result == RowResult::Skipped || awaitedConfirmation(*row, lastWords))
            continue;
        std::erase_if(lastWords,
                      [&](const RecordedRow& earlier) { return sameRow(earlier, *row); });
        // An ad the site holds for the user's confirmation is out as well.
        if (row->result == RowResult::Published || row->result == RowResult::Awaiting)
            published_.push_back(*row);
        if (row->result != RowResult::Publishing)
            lastByRow_[{row->workbook, row->row}] = *row;
        keepPosted(*row);
        lastWords.push_back(std::move(*row));
    }
    for (auto& word : lastWords)
        if (word.result == RowResult::Publishing)
            unconfirmed_.push_back(std::move(word));
}

void PublishedRows::keepPosted(const RecordedRow& row) {
    const std::pair key{row.workbook, row.row};
    switch (row.result) {
    case RowResult::Published:
    case RowResult::Awaiting:
        posted_[key] = {.address = row.address, .since = row.ended, .digest = row.digest};
        break;
    case RowResult::Renewed:
    case RowResult::Updated:
    case RowResult::Deleted:
        if (const auto found = posted_.find(key); found != posted_.end()) {
            PostedRow& posted = found->second;
            if (row.result == RowResult::Renewed)
                posted.since = row.ended;
            if (row.result == RowResult::Updated && !row.digest.empty())
                posted.digest = row.digest;
            posted.deleted = posted.deleted || row.result == RowResult::Deleted;
        }
        break;
    case RowResult::Failed:
    case RowResult::Skipped:
    case RowResult::Publishing:
        break;
    }
}

const PostedRow* PublishedRows::posted(const std::string& workbook, std::int16_t row) const {
    const auto found = posted_.find({workbook, row});
    return found == posted_.end() ? nullptr : &found->second;
}

bool PublishedRows::awaitedConfirmation(const RecordedRow& row,
                                        const std::vector<RecordedRow>& lastWords) {
    return row.result == RowResult::Failed && row.step == stepName(PostingStep::ConfirmationPage) &&
           std::ranges::any_of(lastWords, [&](const RecordedRow& earlier) {
               return earlier.result == RowResult::Publishing && sameRow(earlier, row);
           });
}

bool PublishedRows::sameRow(const RecordedRow& a, const RecordedRow& b) {
    return a.workbook == b.workbook && a.row == b.row && a.region == b.region && a.city == b.city &&
           a.email == b.email;
}

const RecordedRow* PublishedRows::findIn(const std::vector<RecordedRow>& entries,
                                         const std::string& workbook, std::int16_t row,
                                         const std::string& region, const std::string& city,
                                         const std::string& email) {
    for (const auto& entry : entries)
        if (entry.workbook == workbook && entry.row == row && entry.region == region &&
            entry.city == city && entry.email == email)
            return &entry;
    return nullptr;
}

const RecordedRow* PublishedRows::find(const std::string& workbook, std::int16_t row,
                                       const std::string& region, const std::string& city,
                                       const std::string& email) const {
    return findIn(published_, workbook, row, region, city, email);
}

const RecordedRow* PublishedRows::findUnconfirmed(const std::string& workbook, std::int16_t row,
                                                  const std::string& region,
                                                  const std::string& city,
                                                  const std::string& email) const {
    if (find(workbook, row, region, city, email) != nullptr)
        return nullptr;
    return findIn(unconfirmed_, workbook, row, region, city, email);
}

const RecordedRow* PublishedRows::lastWord(const std::string& workbook, std::int16_t row) const {
    const auto found = lastByRow_.find({workbook, row});
    return found == lastByRow_.end() ? nullptr : &found->second;
}

std::vector<std::int16_t> PublishedRows::failedRows(const std::string& workbook) const {
    std::vector<std::int16_t> rows;
    for (const auto& [key, word] : lastByRow_)
        if (key.first == workbook && word.result == RowResult::Failed)
            rows.push_back(key.second);
    return rows; // the map keeps them in order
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
