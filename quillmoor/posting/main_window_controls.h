#pragma once

#include <string>

namespace quillmoor {

// The main window's controls that the engine reads, always at the moment of
// use: the window keeps the values, the engine keeps no copy.
enum class TextControl {
    AdCategory,       // cboAdCategory
    SubCategory,      // cboSubCategory
    AdText,           // txtAdText
    Title,            // txtTitle
    Price,            // txtPrice
    Location,         // txtLocation
    WorkbookLocation, // txtExcelSheetLocation
    ReplyOptions,     // cboReplyOptions
};

// A check box's value: a grey box counts as ticked wherever the value is tested.
enum class CheckBoxValue { Clear = 0, Ticked = 1, Grey = 2 };

class MainWindowControls {
public:
    virtual ~MainWindowControls() = default;
    virtual std::string text(TextControl control) const = 0;
    // chkSameAsCity, "Use City As Location".
    virtual CheckBoxValue sameAsCityValue() const = 0;
    // True when the browser pane is the window's active control.
    virtual bool browserPaneIsActive() const = 0;
};

} // namespace quillmoor
