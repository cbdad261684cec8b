/*
 * Holds the constant table of ad fields and the two steps applied to a sent form: adOf drops the
 * posting's own controls, and problemsWith checks the ad against the table. The check walks the
 * table and not the ad, so unknown names raise no problem.
 */
#include "ad_fields.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {

constexpr std::array<AdField, 5> kAdFields = {{
    {kTitleField,
     "posting title",
     60,
     1,
     false,
     FieldCheck::Filled,
     "The posting title is missing.",
     {"h2", "ad-title", "", ""}},
    {"Ask", "price", 8, 1, false, FieldCheck::None, {}, {"p", "ad-price", "price: ", ""}},
    {"GeographicArea",
     "area or neighbourhood",
     30,
     1,
     true,
     FieldCheck::None,
     {},
     {"p", "ad-area", "(", ")"}},
    {"PostingBody",
     "posting body",
     80,
     12,
     false,
     FieldCheck::Filled,
     "The posting body is missing.",
     {"div", "ad-body", "", ""}},
    {kEmailField,
     "your email address",
     40,
     1,
     false,
     FieldCheck::EmailAddress,
     "Your email address is missing.",
     {"p", "ad-reply", "reply to: ", ""}},
}};

// A button or session field added to the posting form has to be listed here too, or adOf takes it
// for part of the ad.
constexpr std::array kPostingOwnFields = {kPostingKey,       kPreviewButton, kFinishButton,
                                          kVerificationWord, kUploadButton,  kPictureField};

constexpr std::string_view kNotAnEmailAddress =
    "Your email address does not look like one (name@example.com).";

} // namespace

std::span<const AdField> adFieldTable() {
    return kAdFields;
}

FormFields adOf(const FormFields& form) {
    FormFields ad;
    for (const auto& field : form)
        if (std::find(kPostingOwnFields.begin(), kPostingOwnFields.end(), field.name) ==
            kPostingOwnFields.end())
            ad.push_back(field);
    return ad;
}

std::vector<std::string> problemsWith(const FormFields& ad) {
    std::vector<std::string> problems;
    for (const auto& field : kAdFields) {
        if (field.check == FieldCheck::None)
            continue;
        // A field adds one problem at most: a title of three blanks trims to nothing and counts as
        // missing, and a blank address gets its missing message without the one about its shape.
        const std::string value = trim(valueOrBlank(ad, field.name));
        if (value.empty())
            problems.emplace_back(field.missing);
        else if (field.check == FieldCheck::EmailAddress && !looksLikeEmail(value))
            problems.emplace_back(kNotAnEmailAddress);
    }
    return problems;
}

} // namespace quillmoor::localsite
