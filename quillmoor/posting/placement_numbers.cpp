/*
 * Converts the four placement texts to 16-bit numbers and stops at the first that does not fit; a
 * start row reading 0 ends the work before the other texts are looked at.
 */
#include "placement_numbers.h"

#include "leading_number.h"

namespace quillmoor {

PlacementReading readPlacementNumbers(const PlacementTexts& texts) {
    // The test is on the number as read, before it is made whole: 0.4 starts at row 0.
    if (readLeadingNumber(texts.startRow) == 0)
        return NoPlacement{};
    PlacementNumbers numbers;
    struct Field {
        const std::string& text;
        std::int16_t& target;
        const char* caption;
    };
    // Each entry ties a text to the member it fills by reference. The order decides which caption
    // is reported when several numbers do not fit.
    const Field fields[] = {
        {texts.startRow, numbers.startRow, "Starting Row Number"},
        {texts.sheet, numbers.sheet, "Sheet Number"},
        {texts.cityColumn, numbers.cityColumn, "Cities are in column number"},
        {texts.mailColumn, numbers.mailColumn, "EMail-Ids are in column number"},
    };
    for (const Field& field : fields) {
        const auto whole = roundToInteger16(readLeadingNumber(field.text));
        if (!whole)
            return PlacementError{std::string(field.caption) + ": \"" + field.text +
                                  "\" is not a whole number from -32768 to 32767."};
        field.target = *whole;
    }
    return numbers;
}

} // namespace quillmoor
