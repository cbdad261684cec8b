/*
 * In-memory versions of the page, browser, window, message and spreadsheet interfaces, for tests
 * that need no real browser or spreadsheet. A test fills the public fields, runs the code through
 * the interface, then reads the counters and lists that the calls left behind. A document owns its
 * elements and a browser shows one document at a time. On the spreadsheet side an engine hands out
 * an application, which finds workbooks by path, and these hold sheets of cells. Those fakes fail
 * by throwing AutomationError, for a bad position or path, or when a test has arranged it.
 */
#pragma once

#include "browser_pane.h"
#include "document.h"
#include "main_window_controls.h"
#include "message_sink.h"
#include "posting_step.h"
#include "spreadsheet.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quillmoor {

// How test failures show a step counter.
inline void PrintTo(PostingStep step, std::ostream* out) {
    *out << stepLabel(step);
}

} // namespace quillmoor

namespace quillmoor::testing {

// What a test says about one element; unused fields stay empty.
struct ElementSpec {
    // Designated initialisers must follow the order of declaration, so moving a field here breaks
    // specs such as {.tag = "A", .href = ..., .id = ...}.
    std::string tag = {};
    std::string name = {};
    std::string inner = {};
    std::string href = {};
    std::string value = {};
    std::string id = {};
    std::string type = {};
    std::string label = {};
    std::string text = {};
    std::string className = {};
    bool checked = false;
    // Elements are visible unless the spec says otherwise, so a hidden one has to be asked for.
    bool visible = true;
    bool multiple = false;
    std::vector<SelectOption> options = {};
    // Attributes beyond the fields above, by lower-case name.
    std::vector<std::pair<std::string, std::string>> attributes = {};
};

// Answers from its spec and writes changes back into it, so a value set through the interface is
// what the next read gives. A click is counted and has no other effect: a test that wants a new
// page after it must show that page itself.
class FakeElement final : public Element {
public:
    explicit FakeElement(ElementSpec initial) : props(std::move(initial)) {}
    std::string tagName() const override { return props.tag; }
    std::string name() const override { return props.name; }
    std::string innerHTML() const override { return props.inner; }
    std::string href() const override { return props.href; }
    std::string value() const override { return props.value; }
    std::string type() const override { return props.type; }
    // The count tells a value written again from one left alone, which the stored text cannot show
    // when both are equal.
    void setValue(const std::string& value) override {
        props.value = value;
        ++writes;
    }
    void click() override { ++clicks; }
    void chooseFile(const std::string& path) override { chosenFiles.push_back(path); }
    std::string id() const override { return props.id; }
    std::string className() const override { return props.className; }
    std::string label() const override { return props.label; }
    std::string text() const override { return props.text; }
    bool checked() const override { return props.checked; }
    bool visible() const override { return props.visible; }
    bool multiple() const override { return props.multiple; }
    std::vector<SelectOption> options() const override { return props.options; }
    // Changes the state without adding to writes, which counts calls of setValue alone.
    void setChecked(bool checked) override { props.checked = checked; }
    // Appends, as chooseFile does, so chosenFiles is the history of all choices in order, not the
    // latest selection.
    void chooseFiles(const std::vector<std::string>& paths) override {
        chosenFiles.insert(chosenFiles.end(), paths.begin(), paths.end());
    }
    // The listed attributes come first and hide a field of the same name; with duplicates the
    // first one wins. The comparison is exact, which is why the list needs lower-case names. What
    // is not listed goes to the base class.
    std::optional<std::string> attribute(std::string_view attributeName) const override {
        for (const auto& [name, value] : props.attributes)
            if (name == attributeName)
                return value;
        return Element::attribute(attributeName);
    }
    // An absent role and an empty one look the same here, unlike in attribute(), which returns an
    // optional.
    std::string role() const override {
        for (const auto& [name, value] : props.attributes)
            if (name == "role")
                return value;
        return {};
    }

    ElementSpec props;
    int writes = 0;
    int clicks = 0;
    std::vector<std::string> chosenFiles;
};

// Named lookup as a page does it: an id, or the name of a form field. The
// name compares exactly, so a field named "postingbody" is not what the
// lookup gives for "PostingBody".
class FakeDocument final : public Document {
public:
    FakeDocument() = default;
    // The specs are copied, because an initializer_list gives const access to its items. Their
    // order becomes the order of item() and at().
    FakeDocument(std::initializer_list<ElementSpec> specs) {
        for (const auto& props : specs)
            add(props);
    }
    // The reference stays good when more elements are added: the vector may move its pointers, but
    // the elements stay where they are.
    FakeElement& add(ElementSpec props) {
        elements.push_back(std::make_unique<FakeElement>(std::move(props)));
        return *elements.back();
    }
    int length() const override { return static_cast<int>(elements.size()); }
    // A position outside the document gives null, not an exception. The range is checked before
    // the cast, since a negative number would turn into a huge index.
    Element* item(int position) override {
        return position >= 0 && position < length()
                   ? elements[static_cast<std::size_t>(position)].get()
                   : nullptr;
    }
    // Gives all matches in document order, and an element whose id and name both match just once.
    // An empty name matches elements that lack an id or a name, as unset fields are empty. The
    // document keeps ownership of what the pointers name.
    std::vector<Element*> namedItems(const std::string& name) override {
        std::vector<Element*> found;
        for (const auto& element : elements)
            if (element->props.id == name || element->props.name == name)
                found.push_back(element.get());
        return found;
    }
    // For tests: a bad position throws std::out_of_range here, where item() would give null.
    FakeElement& at(std::size_t position) { return *elements.at(position); }
    std::string text() const override { return pageText; }
    std::string pageText;

    std::vector<std::unique_ptr<FakeElement>> elements;
};

class FakeBrowser final : public BrowserPane {
public:
    // Records the address and shows it at once, but leaves the document alone. The page that would
    // arrive has to be set with show().
    void navigate(const std::string& address) override {
        navigations.push_back(address);
        shownAddress = address;
    }
    std::shared_ptr<Document> document() override { return current; }
    std::string address() const override { return shownAddress; }
    void abandonPage() override { ++abandoned; }
    void lookAgain() override { ++looksAsked; }
    // Tells whether the account differs from the one used last, so the comparison must come before
    // the new one is stored. Before the first call the last account counts as empty: "a", "a", "b"
    // give true, false, true.
    bool useAccount(const std::string& account) override {
        const bool other = account != (accounts.empty() ? std::string() : accounts.back());
        accounts.push_back(account);
        return other;
    }
    // Keeps the address, as when a page changes in place.
    void show(std::shared_ptr<FakeDocument> page) { current = std::move(page); }
    // A page at its own address, as a completion brings it.
    void show(std::shared_ptr<FakeDocument> page, std::string address) {
        current = std::move(page);
        shownAddress = std::move(address);
    }

    std::vector<std::string> navigations;
    std::string shownAddress = "about:blank";
    int abandoned = 0;
    int looksAsked = 0;
    std::vector<std::string> accounts;
    std::shared_ptr<FakeDocument> current = std::make_shared<FakeDocument>();
};

class FakeControls final : public MainWindowControls {
public:
    // Uses find, so a control the test did not fill reads as empty text and no entry is added.
    std::string text(TextControl control) const override {
        const auto found = texts.find(control);
        return found == texts.end() ? std::string() : found->second;
    }
    CheckBoxValue sameAsCityValue() const override { return sameAsCity; }
    bool browserPaneIsActive() const override { return browserActive; }

    std::map<TextControl, std::string> texts;
    CheckBoxValue sameAsCity = CheckBoxValue::Clear;
    bool browserActive = true;
};

struct Message {
    std::string text;
    std::string title;
    MessageIcon icon;
    bool operator==(const Message&) const = default;
};

// Keeps what was shown and asked, and gives each question the same preset answer, which is no
// unless the test changes it. The title of a question is not kept.
class RecordingMessages final : public MessageSink {
public:
    void show(const std::string& text, const std::string& title, MessageIcon icon) override {
        shown.push_back({text, title, icon});
    }
    bool ask(const std::string& question, const std::string&) override {
        asked.push_back(question);
        return answer;
    }
    std::vector<Message> shown;
    std::vector<std::string> asked;
    bool answer = false;
};

struct CellMark {
    bool bold = false;
    std::int32_t colour = -1;
    // The two fields above cannot tell which mark came first, so each call adds its name here,
    // repeats included.
    std::vector<std::string> order; // "bold", "colour"
};

class FakeWorksheet final : public Worksheet {
public:
    // Rows and columns count from 1. A refused position throws before the counters move, so reads
    // counts successful reads, those of empty cells included. The lookup uses find because a new
    // entry would change what usedColumns() reports.
    std::string cellText(std::int16_t row, std::int16_t column) override {
        if (row < 1 || column < 1)
            throw automation::AutomationError(automation::HostError::ApplicationDefined);
        ++reads;
        ++readsOf[{row, column}];
        const auto found = cells.find({row, column});
        return found == cells.end() ? std::string() : found->second;
    }
    // The map sorts by row first, so the widest cell may be anywhere and all are looked at: cells
    // (1,2), (2,7) and (3,1) give 7. A sheet without cells gives 1, and marks do not count.
    std::int16_t usedColumns() override {
        int last = 1;
        for (const auto& [position, text] : cells)
            last = std::max(last, position.second);
        return static_cast<std::int16_t>(last);
    }
    void setCellText(std::int16_t row, std::int16_t column, const std::string& text) override {
        // Thrown before anything is stored, so a failed write leaves both the cell and the count
        // as they were.
        if (failWrites)
            throw automation::AutomationError(automation::HostError::ApplicationDefined,
                                              "Cell is on a protected sheet");
        cells[{row, column}] = text;
        ++writes;
    }
    void setCellBold(std::int16_t row, std::int16_t column) override {
        auto& mark = marks[{row, column}];
        mark.bold = true;
        mark.order.push_back("bold");
    }
    void setCellColour(std::int16_t row, std::int16_t column, std::int32_t colour) override {
        auto& mark = marks[{row, column}];
        mark.colour = colour;
        mark.order.push_back("colour");
    }

    std::map<std::pair<int, int>, std::string> cells;
    std::map<std::pair<int, int>, CellMark> marks;
    int reads = 0;
    std::map<std::pair<int, int>, int> readsOf; // by cell
    int writes = 0;
    bool failWrites = false;
};

class FakeWorkbook final : public Workbook {
public:
    // Positions count from 1 as in the spreadsheet, so 1 gives sheets[0] and 0 is refused before
    // the subtraction.
    std::shared_ptr<Worksheet> worksheet(std::int16_t position) override {
        if (position < 1 || position > static_cast<int>(sheets.size()))
            throw automation::AutomationError(automation::HostError::SubscriptOutOfRange);
        return sheets[static_cast<std::size_t>(position - 1)];
    }
    void save() override {
        if (failSave)
            throw automation::AutomationError(automation::HostError::ApplicationDefined,
                                              "Document is read-only");
        ++saves;
    }

    // One empty sheet to begin with, so worksheet(1) works without any setup.
    std::vector<std::shared_ptr<FakeWorksheet>> sheets{std::make_shared<FakeWorksheet>()};
    int saves = 0;
    bool failSave = false;
};

class FakeApplication final : public SpreadsheetApplication {
public:
    std::shared_ptr<Workbook> open(const std::string& path) override {
        // Noted before the lookup, so paths that could not be opened are listed too.
        opened.push_back(path);
        const auto found = files.find(path);
        if (found == files.end())
            throw automation::AutomationError(automation::HostError::ApplicationDefined,
                                              "'" + path + "' could not be found.");
        return found->second;
    }
    std::map<std::string, std::shared_ptr<FakeWorkbook>> files;
    std::vector<std::string> opened;
};

class FakeEngine final : public SpreadsheetEngine {
public:
    // Counts the call even when it throws. It throws until a test sets running or start() has
    // succeeded.
    std::shared_ptr<SpreadsheetApplication> attachRunning() override {
        ++attachCalls;
        if (!running)
            throw automation::AutomationError(automation::HostError::CannotCreateObject);
        return running;
    }
    // The started application becomes the running one, so a later attachRunning() gives the same
    // object. Setting startable to null makes starting fail.
    std::shared_ptr<SpreadsheetApplication> start() override {
        ++startCalls;
        if (!startable)
            throw automation::AutomationError(automation::HostError::CannotCreateObject);
        running = startable;
        return startable;
    }

    std::shared_ptr<FakeApplication> running;
    std::shared_ptr<FakeApplication> startable = std::make_shared<FakeApplication>();
    int attachCalls = 0;
    int startCalls = 0;
};

} // namespace quillmoor::testing
