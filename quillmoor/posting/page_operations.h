#pragma once

#include "browser_pane.h"
#include "case_mapping.h"
#include "element_selector.h"
#include "posting_state.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// How PressButton finds its buttons: by name, by caption (an INPUT's value,
// a BUTTON's text) or by value.
enum class ButtonLookup { ByName, ByCaption, ByValue };

// How a choice in a list or a radio group is named: by what it shows, or by
// the value it sends.
enum class ChoiceLookup { ByText, ByValue };

// The operations a flow's actions use on the page in the browser pane. Each
// walks every element of the posting state's document from the first to the
// last; texts compare in upper case.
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
    // One click for every visible INPUT or BUTTON whose name, caption or
    // value matches `text`. Gives whether any was clicked.
    bool PressButton(std::string_view text, ButtonLookup lookup);
    // Whether PressButton would find a button to press.
    bool HoldsButton(std::string_view text, ButtonLookup lookup);
    // Chooses in the <select> named `list` the option `wanted`, and in the
    // radio group named `group` the button `wanted` (by its own label). A
    // text equal to the wanted one (ignoring case and surrounding blanks)
    // wins, else the first that contains it. Gives the choice's text, or
    // nothing when there is no such list, group or choice (`whatLacked` says which).
    std::optional<std::string> ChooseOption(std::string_view list, std::string_view wanted,
                                            ChoiceLookup lookup, std::string& whatLacked);
    std::optional<std::string> ChooseRadio(std::string_view group, std::string_view wanted,
                                           ChoiceLookup lookup, std::string& whatLacked);
    // Ticks or clears every checkbox named `name`. Gives whether there was one.
    bool SetChecked(std::string_view name, bool checked);
    // The page holds an element `selector` names (visible or not).
    bool HoldsElement(const ElementSelector& selector);
    // The first element `selector` names, when there is one.
    Element* FindElement(const ElementSelector& selector);
    // The page's visible text holds `text` (ignoring case), or a visible
    // element that `selector` names is on it.
    bool Shows(std::string_view text);
    bool ShowsElement(const ElementSelector& selector);
    // True when no INPUT is named verificationWord (any case).
    bool HasNoVerificationWord();
    // True when an INPUT is named `name` (any case).
    bool HoldsInputNamed(std::string_view name);
    // Chooses `path` in the page's first file input and presses the submit
    // button of that input's form. Gives whether there was a file input.
    bool UploadFile(const std::string& path);
    // The file input named `name` (the first of the page when empty), when there is one.
    Element* FileInput(std::string_view name);

private:
    // Calls `visit` for each element in order until it returns true; gives
    // whether it stopped there.
    bool walk(const std::function<bool(Element&)>& visit);
    Element* namedElement(std::string_view name);
    // The buttons PressButton clicks, in order (one may come twice by its name).
    std::vector<Element*> buttons(std::string_view text, ButtonLookup lookup);
    // The choice among `texts` that `wanted` names; its position.
    std::optional<std::size_t> bestChoice(const std::vector<std::string>& texts,
                                          std::string_view wanted) const;
    std::string upper(std::string_view text) const;
    void report(const std::string& activity) const;

    PostingState& state_;
    BrowserPane& browser_;
    const CaseMapping& upperCase_;
    ActivityReport report_;
};

} // namespace quillmoor
