// An action's texts with their placeholders filled from the row at hand.
#include "posting_engine.h"

#include "ad_columns.h"
#include "flow_placeholders.h"
#include "leading_number.h"
#include "page_text.h"
#include "placeholders.h"

namespace quillmoor {

FilledText PostingEngine::fill(const std::string& text) {
    FilledText filled;
    const auto literal = [&filled](std::string_view part) { filled.text += part; };
    // One of the ad's own fields, from the posting or, walked by hand, the current row.
    const auto fromAd = [&](auto field) -> std::optional<PlaceholderError> {
        const PostingRow* row = rowAtHand();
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
            filled.text += cellAtHand(*column);
            return std::nullopt;
        }
        switch (*value) {
        case FlowValue::Region:
            filled.text += state_.strRegion;
            break;
        case FlowValue::City:
            filled.text += state_.strCity;
            break;
        case FlowValue::Email:
            filled.text += state_.strFromEMail;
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

} // namespace quillmoor
