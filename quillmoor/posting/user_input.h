#pragma once

#include <string>
#include <vector>

namespace quillmoor {

// An element the user acted on, with each way the page gives to find it.
struct InputTarget {
    std::string tag = {};  // upper case: A, INPUT, BUTTON, SELECT, TEXTAREA
    std::string type = {}; // an INPUT's or a BUTTON's type, lower case
    std::string name = {};
    std::string id = {};
    std::string label = {};   // its own labels' text, or its aria-label
    std::string caption = {}; // what it shows: a link's or a button's text, an INPUT button's value
    std::string value = {};   // its value attribute: a button's, a radio button's
    std::string href = {};    // a link's, complete
    // Another element of the page carries its name (buttons named alike).
    bool nameShared = false;
};

// One thing the user did on the page, as the page's own input events tell it.
struct UserInput {
    enum class Kind {
        Link,     // followed a link
        Typed,    // typed into a field: `value` is what it holds now
        Password, // typed into a password field: its value is never told
        Chosen,   // chose an option of a list: `value` is its text
        Radio,    // chose a radio button
        Checkbox, // ticked or cleared a checkbox: `checked`
        Files,    // chose files in a file input: their names
        Press,    // pressed a button
    };
    Kind kind = Kind::Press;
    InputTarget target = {};
    std::string value = {};
    std::string optionValue = {}; // the option chosen's value
    bool checked = false;
    std::vector<std::string> files = {};
    bool multiple = false; // a file input that takes several
    // What the page showed as the button was pressed, line by line.
    std::vector<std::string> pageLines = {};
};

} // namespace quillmoor
