#pragma once

#include "browser_pane.h"
#include "case_mapping.h"
#include "posting_state.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillmoor {

// How PressButton finds its buttons: by the INPUT's name or by its caption (value).
enum class ButtonLookup { ByName, ByCaption };

// The four operations the posting steps use on the page in the browser pane.
// Each walks every element of the posting state's document from the first to
// the last; texts compare in upper case.
class PageOperations {
public:
    using ActivityReport = std::function<void(const std::string&)>;

    PageOperations(PostingState& state, BrowserPane& browser, const CaseMapping& upperCase,
                   ActivityReport report = {});

    // Navigates to the first link whose inner markup contains `text`, as it
    // stands or with its character references decoded. Only
    // http and https addresses are followed: a page cannot make the program
    // run script or open local files through a link. Gives whether it did.
    bool FollowLink(std::string_view text);
    // Sets the value of the named INPUT or TEXTAREA, once for every element
    // that carries the name, through the page's named lookup. Gives whether
    // any was set.
    bool SetFieldValue(std::string_view fieldName, const std::string& value);
    // One click for every INPUT whose name or caption matches `text`. Gives
    // whether any was clicked.
    bool PressButton(std::string_view text, ButtonLookup lookup);
    // True when no INPUT is named verificationWord (any case).
    bool HasNoVerificationWord();
    // True when an INPUT is named `name` (any case).
    bool HoldsInputNamed(std::string_view name);
    // Chooses `path` in the page's first file input and presses the submit
    // button of that input's form. Gives whether there was a file input.
    bool UploadFile(const std::string& path);

private:
    // Calls `visit` for each element in order until it returns true; gives
    // whether it stopped there.
    bool walk(const std::function<bool(Element&)>& visit);
    Element* namedElement(std::string_view name);
    std::string upper(std::string_view text) const;
    void report(const std::string& activity) const;

    PostingState& state_;
    BrowserPane& browser_;
    const CaseMapping& upperCase_;
    ActivityReport report_;
};

} // namespace quillmoor
