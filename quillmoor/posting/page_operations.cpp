/*
 * Carries out the searches and changes that posting steps need on the page held by the posting
 * state. A search goes through `walk` with a visitor that returns true to stop at a match or false
 * to see the rest. Tags and names go through `upper` on both sides of a comparison, so their case
 * does not matter. Pressing buttons and asking whether there are some share `buttons`, while lists
 * and radio groups share `bestChoice`. The document is asked for anew in each operation, so an
 * operation works on the page current at that moment.
 */
#include "page_operations.h"

#include "page_text.h"

namespace quillmoor {
namespace {

// Compares exactly, so the caller has to upper-case the tag first.
bool isFieldTag(const std::string& upperTag) {
    return upperTag == "INPUT" || upperTag == "TEXTAREA";
}

} // namespace

// State, browser pane and case mapping are kept as references and must outlive this object; the
// report callback is owned and may be empty.
PageOperations::PageOperations(PostingState& state, BrowserPane& browser,
                               const CaseMapping& upperCase, ActivityReport report)
    : state_(state), browser_(browser), upperCase_(upperCase), report_(std::move(report)) {}

bool PageOperations::walk(const std::function<bool(Element&)>& visit) {
    Document& document = state_.docPage();
    // The count is read once: elements a click adds are not visited.
    const int count = document.length();
    for (int position = 0; position < count; ++position) {
        Element* element = document.item(position);
        // A position without an element is passed over, which lets visitors take a reference and
        // skip the null test.
        if (element != nullptr && visit(*element))
            return true;
    }
    return false;
}

std::string PageOperations::upper(std::string_view text) const {
    return upperCase_.toUpper(text);
}

// The name goes to the document as written, not upper-cased, and null comes back when the lookup
// finds nothing.
Element* PageOperations::namedElement(std::string_view name) {
    // A shared name gives a group; the first of it in document order is used.
    const auto elements = state_.docPage().namedItems(std::string(name));
    return elements.empty() ? nullptr : elements.front();
}

void PageOperations::report(const std::string& activity) const {
    if (report_)
        report_(activity);
}

// The first link that matches decides: when its address is refused, the result is false and no
// later link is tried. An empty `text` matches the first link that has any markup.
bool PageOperations::FollowLink(std::string_view text) {
    const std::string wanted = upper(text);
    Element* link = nullptr;
    walk([&](Element& element) {
        if (upper(element.tagName()) != "A")
            return false;
        // Empty markup contains nothing, not even the empty text.
        const std::string inner = element.innerHTML();
        if (inner.empty())
            return false;
        // The markup as it stands, or with its character references decoded,
        // so that "baby & kid stuff" finds the link whose markup reads "&amp;".
        const bool found =
            upper(inner).find(wanted) != std::string::npos ||
            (inner.find('&') != std::string::npos &&
             upper(decodeCharacterReferences(inner)).find(wanted) != std::string::npos);
        if (!found)
            return false;
        link = &element;
        return true;
    });
    if (link == nullptr)
        return false;
    // The address is copied out before navigating, since the element belongs to the page being
    // left.
    const std::string address = link->href();
    const std::string scheme = upper(std::string_view(address).substr(0, 8));
    if (!scheme.starts_with("HTTP://") && !scheme.starts_with("HTTPS://")) {
        report("ignored link " + std::string(text) + " (not a web address)");
        return false;
    }
    browser_.navigate(address);
    report("followed link " + std::string(text));
    return true;
}

// The walk finds out whether a field of that name exists, and `namedElement` supplies the element
// that receives the value. If that lookup gives null, nothing is set or reported for the match.
bool PageOperations::SetFieldValue(std::string_view fieldName, const std::string& value) {
    const std::string wanted = upper(fieldName);
    bool set = false;
    walk([&](Element& element) {
        if (isFieldTag(upper(element.tagName())) && upper(element.name()) == wanted) {
            if (Element* target = namedElement(fieldName)) {
                target->setValue(value);
                report("set " + std::string(fieldName));
                set = true;
            }
        }
        return false;
    });
    return set;
}

// Only collects and never clicks, so it can serve both the press and the question whether there is
// something to press.
std::vector<Element*> PageOperations::buttons(std::string_view text, ButtonLookup lookup) {
    const std::string wanted = upper(text);
    std::vector<Element*> found;
    walk([&](Element& element) {
        const std::string tag = upper(element.tagName());
        const bool button = tag == "BUTTON";
        // A button the page hides is not one a user could press.
        if ((!button && tag != "INPUT") || !element.visible())
            return false;
        Element* target = nullptr;
        // Captions lose their surrounding blanks before comparing, values do not: an INPUT with
        // the value " Post " matches "Post" by caption but not by value. The wanted text itself is
        // not trimmed in either case.
        if (lookup == ButtonLookup::ByCaption &&
            upper(trimBlanks(button ? element.text() : element.value())) == wanted)
            target = &element;
        else if (lookup == ButtonLookup::ByValue && upper(element.value()) == wanted)
            target = &element;
        else if (lookup == ButtonLookup::ByName && upper(element.name()) == wanted)
            target = button ? &element : namedElement(text);
        // Still null here when the element does not match, or when the lookup by name found
        // nothing.
        if (target != nullptr)
            found.push_back(target);
        return false;
    });
    return found;
}

// The list is complete before the first click, so what a click changes on the page has no
// influence on which buttons are pressed.
bool PageOperations::PressButton(std::string_view text, ButtonLookup lookup) {
    const std::vector<Element*> pressed = buttons(text, lookup);
    for (Element* button : pressed) {
        button->click();
        report("pressed " + std::string(text));
    }
    return !pressed.empty();
}

bool PageOperations::HoldsButton(std::string_view text, ButtonLookup lookup) {
    return !buttons(text, lookup).empty();
}

bool PageOperations::HasNoVerificationWord() {
    return !HoldsInputNamed("verificationWord");
}

// Visibility and type are not tested, so a hidden input counts as well.
bool PageOperations::HoldsInputNamed(std::string_view name) {
    const std::string wanted = upper(name);
    return walk([&](Element& element) {
        return upper(element.tagName()) == "INPUT" && upper(element.name()) == wanted;
    });
}

bool PageOperations::UploadFile(const std::string& path) {
    // The empty name accepts a file input whatever it is called.
    Element* input = FileInput({});
    if (input == nullptr)
        return false;
    input->chooseFile(path);
    report("chose " + path);
    return true;
}

Element* PageOperations::FileInput(std::string_view name) {
    const std::string wanted = upper(name);
    Element* input = nullptr;
    walk([&](Element& element) {
        // Unlike tag and name, the type is compared as it comes, so only the lower-case spelling
        // "file" matches.
        if (upper(element.tagName()) != "INPUT" || element.type() != "file" ||
            (!wanted.empty() && upper(element.name()) != wanted))
            return false;
        input = &element;
        return true;
    });
    return input;
}

// An equal text wins even after an earlier one that merely contains the wanted text. With "Used
// cars" and "Cars", wanting "cars" notes position 0 as containing, then returns 1 for the equal
// text; wanting "car" finds no equal text and gives 0.
std::optional<std::size_t> PageOperations::bestChoice(const std::vector<std::string>& texts,
                                                      std::string_view wanted) const {
    const std::string sought = upper(trimBlanks(wanted));
    std::optional<std::size_t> containing;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string text = upper(trimBlanks(texts[i]));
        if (text == sought)
            return i;
        // Only the first containing text is kept. An empty wanted text is excluded because it
        // would be found in every entry; it can match only an entry that is itself blank.
        if (!containing && !sought.empty() && text.find(sought) != std::string::npos)
            containing = i;
    }
    return containing;
}

// Writes `whatLacked` only on failure, and then leaves the page unchanged.
std::optional<std::string> PageOperations::ChooseOption(std::string_view list,
                                                        std::string_view wanted,
                                                        ChoiceLookup lookup,
                                                        std::string& whatLacked) {
    const std::string listName = upper(list);
    Element* select = nullptr;
    walk([&](Element& element) {
        if (upper(element.tagName()) != "SELECT" || upper(element.name()) != listName)
            return false;
        select = &element;
        return true;
    });
    if (select == nullptr) {
        whatLacked = "no list named " + inQuotes(list);
        return std::nullopt;
    }
    const std::vector<SelectOption> options = select->options();
    // Built in the order of `options`, so the position `bestChoice` gives is valid for both.
    std::vector<std::string> texts;
    for (const SelectOption& option : options)
        texts.push_back(lookup == ChoiceLookup::ByValue ? option.value : option.text);
    const auto chosen = bestChoice(texts, wanted);
    if (!chosen) {
        whatLacked = "no choice " + inQuotes(wanted) + " in the list " + inQuotes(list);
        return std::nullopt;
    }
    // The option's value is what gets set, even when it was looked up by text, while the report
    // and the result carry the text the user sees.
    select->setValue(options[*chosen].value);
    report("chose " + options[*chosen].text + " in " + std::string(list));
    return options[*chosen].text;
}

std::optional<std::string> PageOperations::ChooseRadio(std::string_view group,
                                                       std::string_view wanted, ChoiceLookup lookup,
                                                       std::string& whatLacked) {
    const std::string groupName = upper(group);
    // Each radio button is an element of its own, so the group has to be gathered from the whole
    // page before the best choice can be made.
    std::vector<Element*> buttons;
    walk([&](Element& element) {
        if (upper(element.tagName()) == "INPUT" && element.type() == "radio" &&
            upper(element.name()) == groupName)
            buttons.push_back(&element);
        return false;
    });
    if (buttons.empty()) {
        whatLacked = "no radio buttons named " + inQuotes(group);
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const Element* button : buttons)
        texts.push_back(lookup == ChoiceLookup::ByValue ? button->value() : button->label());
    const auto chosen = bestChoice(texts, wanted);
    if (!chosen) {
        whatLacked = "no radio button " + inQuotes(wanted) + " among " + inQuotes(group);
        return std::nullopt;
    }
    Element& button = *buttons[*chosen];
    button.setChecked(true);
    report("chose " + button.label() + " in " + std::string(group));
    // A button without a label is named by its value, so that the caller still has something to
    // show.
    return button.label().empty() ? button.value() : button.label();
}

// Every box of that name is changed, but the report is made once, after the walk.
bool PageOperations::SetChecked(std::string_view name, bool checked) {
    const std::string wanted = upper(name);
    bool found = false;
    walk([&](Element& element) {
        if (upper(element.tagName()) == "INPUT" && element.type() == "checkbox" &&
            upper(element.name()) == wanted) {
            element.setChecked(checked);
            found = true;
        }
        return false;
    });
    if (found)
        report(std::string(checked ? "ticked " : "cleared ") + std::string(name));
    return found;
}

bool PageOperations::HoldsElement(const ElementSelector& selector) {
    return walk([&](Element& element) { return selects(selector, element); });
}

// Gives null when nothing matches. Visibility is not considered here, in contrast to
// `ShowsElement`.
Element* PageOperations::FindElement(const ElementSelector& selector) {
    Element* found = nullptr;
    walk([&](Element& element) {
        if (!selects(selector, element))
            return false;
        found = &element;
        return true;
    });
    return found;
}

// An empty `text` is found on every page.
bool PageOperations::Shows(std::string_view text) {
    return upper(state_.docPage().text()).find(upper(text)) != std::string::npos;
}

bool PageOperations::ShowsElement(const ElementSelector& selector) {
    return walk([&](Element& element) { return element.visible() && selects(selector, element); });
}

} // namespace quillmoor
