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
};

class MainWindowControls {
public:
    virtual ~MainWindowControls() = default;
    virtual std::string text(TextControl control) const = 0;
    // chkSameAsCity: 0 clear, 1 ticked, 2 grey.
    virtual int sameAsCityValue() const = 0;
    // True when the browser pane is the window's active control.
    virtual bool browserPaneIsActive() const = 0;
};

} // namespace quillmoor
