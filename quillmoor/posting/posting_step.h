#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmoor {

// The step counter's values, each named after the page whose completion runs
// it. The counter keeps counting past the last name; such values do nothing.
enum class PostingStep : std::int16_t {
    HomePage = 1,       // opened at window load; nothing to do
    RegionPage,         // follow the city link
    CityPage,           // follow "post to classifieds"
    CategoryPage,       // follow the category link
    SubCategoryPage,    // follow the sub-category link
    PostingForm,        // fill the form, press preview, move to the next row
    PreviewPage,        // finish unless a verification word is asked for
    ImagesPage,         // finish
    ConfirmationPage,   // follow "help pages"
    HelpPage,           // follow the resend link
    ResendPage,         // fill the e-mail address, press "resend"
    ResendConfirmation, // return to the home page
    HomeAfterPosting,   // the home page again: the posting is over
};

// Row and step counters stop at the top of their 16-bit range instead of wrapping.
inline std::int16_t nextCount(std::int16_t value) {
    return value == INT16_MAX ? value : static_cast<std::int16_t>(value + 1);
}

inline PostingStep nextStep(PostingStep step) {
    return static_cast<PostingStep>(nextCount(static_cast<std::int16_t>(step)));
}

// "posting form" for a named step, empty past the last one.
std::string_view stepName(PostingStep step);

// "6 posting form" for a named step, the bare number past the last one.
std::string stepLabel(PostingStep step);

} // namespace quillmoor
