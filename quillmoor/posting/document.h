#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// One choice of a <select>: the text it shows and the value it sends.
struct SelectOption {
    std::string text;
    std::string value;
};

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

    // What flows look at beyond the form fields; a page that tells nothing
    // of them reads as empty.
    virtual std::string id() const { return {}; }
    // The class attribute as written: names separated by blanks.
    virtual std::string className() const { return {}; }
    virtual std::string role() const { return {}; }
    // An input's accessible name: the text of its own labels (not of a block
    // that encloses several), or its aria-label.
    virtual std::string label() const { return {}; }
    // The text it shows, blanks collapsed: a button's caption, an option's
    // text, a block's words.
    virtual std::string text() const { return {}; }
    virtual bool checked() const { return false; }
    // Takes up room on the page: not hidden, not display:none.
    virtual bool visible() const { return true; }
    // A file input that takes several files at once.
    virtual bool multiple() const { return false; }
    virtual std::vector<SelectOption> options() const { return {}; }
    // Ticks or clears a checkbox or radio button, as the user's click would.
    virtual void setChecked(bool checked) { (void)checked; }
    // For a file input that takes several: the chooser is answered with all
    // of `paths` at once and the page is left to send them (no form is sent).
    virtual void chooseFiles(const std::vector<std::string>& paths) { (void)paths; }
    // An attribute by its lower-case name, as the page wrote it; nothing when
    // the element has none. `value` and `type` read what it holds now. A
    // page that tells only the readers above gives what they give.
    virtual std::optional<std::string> attribute(std::string_view attributeName) const {
        static constexpr struct {
            std::string_view name;
            std::string (Element::*read)() const;
        } kReaders[] = {{"name", &Element::name},       {"id", &Element::id},
                        {"class", &Element::className}, {"type", &Element::type},
                        {"value", &Element::value},     {"role", &Element::role},
                        {"href", &Element::href}};
        for (const auto& [name, read] : kReaders)
            if (name == attributeName) {
                std::string value = (this->*read)();
                return value.empty() ? std::nullopt : std::optional(std::move(value));
            }
        return std::nullopt;
    }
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
    // The page's visible text, as a user reads it.
    virtual std::string text() const { return {}; }
};

// The document read before any page has completed: no elements.
class EmptyDocument final : public Document {
public:
    int length() const override { return 0; }
    Element* item(int) override { return nullptr; }
    std::vector<Element*> namedItems(const std::string&) override { return {}; }
};

} // namespace quillmoor
