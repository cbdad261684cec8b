#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillmoor {

// One element of the page, as the page operations read and act on it. Texts
// are UTF-8. `innerHTML` is the serialized inner markup (tags and character
// references included); `href` is a complete address.
class Element {
public:
    virtual ~Element() = default;
    virtual std::string tagName() const = 0;
    virtual std::string name() const = 0;
    virtual std::string innerHTML() const = 0;
    virtual std::string href() const = 0;
    virtual std::string value() const = 0;
    // An INPUT's type attribute in lower case ("file", "submit"); empty for other tags.
    virtual std::string type() const = 0;
    virtual void setValue(const std::string& value) = 0;
    virtual void click() = 0;
    // For a file input: the page's own file chooser is answered with exactly
    // `path`, then the first submit button of the input's form is pressed.
    virtual void chooseFile(const std::string& path) = 0;
};

// The page's elements in document order, and its named lookup.
class Document {
public:
    virtual ~Document() = default;
    virtual int length() const = 0;
    // The element at a 0-based position, or null past the end.
    virtual Element* item(int position) = 0;
    // What the page's named lookup gives for a name or id, in document order;
    // several elements when the name is shared.
    virtual std::vector<Element*> namedItems(const std::string& name) = 0;
};

// The document read before any page has completed: no elements.
class EmptyDocument final : public Document {
public:
    int length() const override { return 0; }
    Element* item(int) override { return nullptr; }
    std::vector<Element*> namedItems(const std::string&) override { return {}; }
};

} // namespace quillmoor
