/*
 * Turns the JSON text of one recorded input event into a UserInput: the kind word is looked up in
 * a fixed table, and the other fields are copied by key. Broken JSON, a root that is not an object
 * and an unknown kind give nothing; a field that is absent or of the wrong type just reads as
 * empty or false.
 */
#include "input_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace quillmoor::browser {
namespace {

using Kind = UserInput::Kind;

// These words are the `kind` values the recording script in page_script.cpp sends, matched exactly
// and with case. A kind added there needs a row here and a larger array size, or its events are
// dropped.
constexpr std::array<std::pair<const char*, Kind>, 8> kKinds{{
    {"link", Kind::Link},
    {"typed", Kind::Typed},
    {"password", Kind::Password},
    {"chosen", Kind::Chosen},
    {"radio", Kind::Radio},
    {"checkbox", Kind::Checkbox},
    {"files", Kind::Files},
    {"press", Kind::Press},
}};

std::string text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().toStdString();
}

// An entry that is not a string keeps its place as an empty one: ["a", 3] reads as "a" and "".
std::vector<std::string> texts(const QJsonObject& object, const char* key) {
    std::vector<std::string> read;
    for (const QJsonValue& value : object.value(QLatin1String(key)).toArray())
        read.push_back(value.toString().toStdString());
    return read;
}

} // namespace

std::optional<UserInput> readUserInput(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const std::string kind = text(root, "kind");
    const auto known = std::find_if(kKinds.begin(), kKinds.end(),
                                    [&](const auto& entry) { return kind == entry.first; });
    if (known == kKinds.end())
        return std::nullopt;
    // Without a target object this is empty, and so is each target field below.
    const QJsonObject target = root.value(QLatin1String("target")).toObject();
    UserInput input{.kind = known->second,
                    .target = {.tag = text(target, "tag"),
                               .type = text(target, "type"),
                               .name = text(target, "name"),
                               .id = text(target, "id"),
                               .label = text(target, "label"),
                               .caption = text(target, "caption"),
                               .value = text(target, "value"),
                               .href = text(target, "href"),
                               .nameShared = target.value(QLatin1String("nameShared")).toBool()},
                    .value = text(root, "value"),
                    .optionValue = text(root, "optionValue"),
                    .checked = root.value(QLatin1String("checked")).toBool(),
                    .files = texts(root, "files"),
                    .multiple = root.value(QLatin1String("multiple")).toBool(),
                    .pageLines = texts(root, "lines")};
    // A password's value is never told; should a page's script try, it is dropped.
    if (input.kind == Kind::Password) {
        input.value.clear();
        input.target.caption.clear();
        input.target.value.clear();
    }
    return input;
}

} // namespace quillmoor::browser
