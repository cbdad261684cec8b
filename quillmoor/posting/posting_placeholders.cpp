// An action's texts with their placeholders filled from the row at hand.
#include "posting_engine.h"

#include "ad_columns.h"
#include "flow_placeholders.h"
#include "leading_number.h"
#include "page_text.h"
#include "placeholders.h"

#include <fstream>
#include <iterator>

namespace quillmoor {

FilledText PostingEngine::fill(const std::string& text) {
    return fillFrom(text, nullptr);
}

FilledText PostingEngine::fillFrom(const std::string& text, const PostingRow* given) {
    FilledText filled;
    const auto literal = [&filled](std::string_view part) { filled.text += part; };
    // One of the ad's own fields, from the posting or, walked by hand, the current row.
    const auto fromAd = [&](auto field) -> std::optional<PlaceholderError> {
        const PostingRow* row = given != nullptr ? given : rowAtHand();
        if (row == nullptr)
            return PlaceholderError{"the row " + std::to_string(state_.intCurrentRow) +
                                    " cannot be read"};
        if (!row->adProblems.empty())
            return PlaceholderError{problemReason(row->adProblems)};
        filled.text += field(row->ad);
        return std::nullopt;
    };
    const auto placeholder = [&](std::string_view name) -> std::optional<PlaceholderError> {
        const std::optional<FlowValue> value = flowValueNamed(name);
        if (!value) {
            // A column's letters, or any heading of the headings row: the row's cell there.
            std::optional<std::int16_t> column = columnFromLetters(name);
            if (!column)
                column = workbook_.headingColumn(name);
            if (!column)
                return PlaceholderError{"the placeholder " +
                                        inQuotes("{" + std::string(name) + "}") +
                                        " names nothing (no such heading)"};
            if (given == nullptr)
                filled.text += cellAtHand(*column);
            else if (auto cell = given->cell(*column))
                filled.text += *cell;
            else
                filled.text += workbook_.adCell(given->number, *column).value_or("");
            return std::nullopt;
        }
        switch (*value) {
        case FlowValue::Region:
            filled.text += given != nullptr ? given->region : state_.strRegion;
            break;
        case FlowValue::City:
            filled.text += given != nullptr ? given->city : state_.strCity;
            break;
        case FlowValue::Email:
            filled.text += given != nullptr ? given->email : state_.strFromEMail;
            break;
        case FlowValue::Title:
            return fromAd([](const RowAd& ad) { return ad.title; });
        case FlowValue::Price:
            return fromAd(
                [](const RowAd& ad) { return formatPlainNumber(readLeadingNumber(ad.price)); });
        case FlowValue::Text:
            return fromAd([](const RowAd& ad) { return ad.text; });
        case FlowValue::Location:
            return fromAd([](const RowAd& ad) { return ad.location; });
        case FlowValue::Category:
            return fromAd([](const RowAd& ad) { return ad.category; });
        case FlowValue::SubCategory:
            return fromAd([](const RowAd& ad) { return ad.subCategory; });
        case FlowValue::ReplyOptions:
            filled.text += controls_.text(TextControl::ReplyOptions);
            break;
        case FlowValue::PictureCount:
            return fromAd([](const RowAd& ad) { return std::to_string(ad.pictures.size()); });
        }
        return std::nullopt;
    };
    if (auto error = splitPlaceholders(text, literal, placeholder))
        filled.missing = error->reason;
    return filled;
}

std::string PostingEngine::digestOf(const PostingRow& row) {
    // FNV-1a: not a secret, a way to see a change.
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0xff; // each text ends: "ab" + "c" is not "a" + "bc"
        hash *= 1099511628211ull;
    };
    for (const FlowPage& page : flow_.pages)
        for (const FlowAction& action : page.actions) {
            std::vector<const std::string*> texts{&action.target, &action.value, &action.in};
            if (action.condition)
                texts.push_back(&action.condition->value);
            for (const std::string* text : texts)
                if (text->find('{') != std::string::npos)
                    add(fillFrom(*text, &row).text);
        }
    for (const std::string& picture : row.ad.pictures) {
        add(picture);
        std::ifstream file(picture, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        add(bytes);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        text += kHex[(hash >> shift) & 0xf];
    return text;
}

} // namespace quillmoor
