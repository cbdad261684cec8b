#pragma once

#include "text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// What the site asks of a field when the form is sent.
enum class FieldCheck {
    None,
    Filled,       // not blank once trimmed
    EmailAddress, // filled, and shaped like name@example.com
};

// How the preview shows a field's value: <tag class="cssClass">before value after</tag>,
// and only when the value is not empty.
struct PreviewMarkup {
    std::string_view tag;
    std::string_view cssClass;
    std::string_view before;
    std::string_view after;
};

// One field of the ad form. The table of them, in form order, is what the
// form offers, what the preview shows and what the site checks.
struct AdField {
    std::string_view name; // the control's name, and the journal's key for it
    std::string_view label;
    int size;            // width in characters
    int lines;           // 1: a text input; more: a textarea this many lines high
    bool besidePrevious; // on the same line of the form as the field before it
    FieldCheck check;
    std::string_view missing; // the problem listed when a checked field is blank
    PreviewMarkup preview;
};

inline constexpr std::string_view kTitleField = "PostingTitle";
inline constexpr std::string_view kEmailField = "FromEMail";

std::span<const AdField> adFieldTable();

// The posting's own fields: the buttons and what carries the session. They
// are never part of the ad.
inline constexpr std::string_view kPreviewButton = "previewForm";
inline constexpr std::string_view kFinishButton = "finishForm";
inline constexpr std::string_view kPostingKey = "postingKey";
inline constexpr std::string_view kVerificationWord = "verificationWord";
inline constexpr std::string_view kUploadButton = "uploadPicture";
// The upload form's file control; a browser sends it as a blank field when no file is chosen.
inline constexpr std::string_view kPictureField = "picture";

// The ad as the posting form sent it, in the order received: every field but
// the posting's own, unknown names included, so the journal shows what came.
FormFields adOf(const FormFields& form);

// What the ad lacks, in form order; empty when it can be published.
std::vector<std::string> problemsWith(const FormFields& ad);

} // namespace quillmoor::localsite
