/*
 * Turns the JSON text of a page snapshot into a Snapshot. A fault in the frame of the text, such
 * as bad JSON, an unusable generation or no element array, rejects the whole; a fault inside one
 * row costs only that row's data. Rows are arrays read by column position, so the enum's order
 * must match the script that writes them.
 */
#include "snapshot_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace quillmoor::browser {
namespace {

// Column order of one element row, as page_script writes it.
// The columns after kAttributes are a flow's: a row without them reads them as empty.
enum Column {
    kTag,
    kName,
    kId,
    kValue,
    kHref,
    kInner,
    kHtml,
    kType,
    kAttributes,
    kClass,
    kRole,
    kLabel,
    kText,
    kChecked,
    kVisible,
    kMultiple,
    kOptions,
    kColumns
};
// Cells a row needs to be read at all: kAttributes is column 8, so nine.
constexpr int kFormColumns = kAttributes + 1;

std::vector<SelectOption> options(const QJsonArray& row) {
    std::vector<SelectOption> read;
    // An entry that is not an array, or is too short, still yields an option with empty strings,
    // so later options keep their positions.
    for (const QJsonValue& value : row.at(kOptions).toArray()) {
        const QJsonArray option = value.toArray();
        read.push_back(
            {option.at(0).toString().toStdString(), option.at(1).toString().toStdString()});
    }
    return read;
}

std::vector<std::pair<std::string, std::string>> attributes(const QJsonArray& row) {
    std::vector<std::pair<std::string, std::string>> read;
    const QJsonArray flat = row.at(kAttributes).toArray();
    // Names and values alternate in one flat array. A last name without a value is dropped:
    // ["title", "x", "rel"] gives one pair.
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        read.emplace_back(flat.at(i).toString().toStdString(),
                          flat.at(i + 1).toString().toStdString());
    return read;
}

std::string text(const QJsonArray& row, Column column) {
    const QJsonValue value = row.at(column);
    // A missing cell, a null or a number reads as empty rather than being converted.
    return value.isString() ? value.toString().toStdString() : std::string();
}

ElementRecord readElement(const QJsonValue& value) {
    ElementRecord element;
    if (!value.isArray())
        return element;
    const QJsonArray row = value.toArray();
    // A malformed row becomes a blank element instead of being skipped: actions name elements by
    // position, and a gap would shift those after it.
    if (row.size() < kFormColumns)
        return element;
    element.tagName = text(row, kTag);
    element.name = text(row, kName);
    element.id = text(row, kId);
    element.value = text(row, kValue);
    element.href = text(row, kHref);
    element.innerHTML = text(row, kInner);
    // Flags are written as numbers, 0 meaning false. A missing or non-numeric cell takes the
    // default given, which matches the record's own: html and visible true, checked and multiple
    // false.
    element.html = row.at(kHtml).toInt(1) != 0;
    element.type = text(row, kType);
    element.attributes = attributes(row);
    // The later columns are read together or not at all: a row of 12 cells keeps its first nine
    // and ignores the other three.
    if (row.size() < kColumns)
        return element;
    element.className = text(row, kClass);
    element.role = text(row, kRole);
    element.label = text(row, kLabel);
    element.text = text(row, kText);
    element.checked = row.at(kChecked).toInt(0) != 0;
    element.visible = row.at(kVisible).toInt(1) != 0;
    element.multiple = row.at(kMultiple).toInt(0) != 0;
    element.options = options(row);
    return element;
}

} // namespace

std::optional<Snapshot> readSnapshot(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input ends here too, since it does not parse as JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue generation = root.value(QLatin1String("generation"));
    const QJsonValue elements = root.value(QLatin1String("elements"));
    // Generations are whole numbers a script can count exactly.
    constexpr double kLargestExact = 9007199254740992.0;
    // A missing or non-numeric generation becomes -1 and fails the range test below. That test
    // must come before the cast, because converting an out-of-range double to an integer is
    // undefined.
    const double number = generation.toDouble(-1);
    if (!(number >= 0 && number <= kLargestExact) || !elements.isArray())
        return std::nullopt;

    Snapshot snapshot;
    snapshot.generation = static_cast<std::uint64_t>(number);
    // Address, truncated mark and text are optional: when absent they read as empty or false.
    snapshot.url = root.value(QLatin1String("url")).toString().toStdString();
    snapshot.truncated = root.value(QLatin1String("truncated")).toBool();
    snapshot.text = root.value(QLatin1String("text")).toString().toStdString();
    const QJsonArray rows = elements.toArray();
    snapshot.elements.reserve(static_cast<std::size_t>(rows.size()));
    for (const QJsonValue& row : rows)
        snapshot.elements.push_back(readElement(row));
    return snapshot;
}

} // namespace quillmoor::browser
