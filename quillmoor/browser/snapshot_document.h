#pragma once

#include "document.h"
#include "page_action.h"
#include "snapshot.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quillmoor::browser {

class SnapshotDocument;

class SnapshotElement final : public Element {
public:
    SnapshotElement(SnapshotDocument& document, int index) : document_(&document), index_(index) {}

    std::string tagName() const override;
    std::string name() const override;
    std::string innerHTML() const override;
    std::string href() const override;
    std::string value() const override;
    std::string type() const override;
    // Recorded, not done: the page sees it when the step's batch is sent.
    void setValue(const std::string& value) override;
    void click() override;
    void chooseFile(const std::string& path) override;
    std::string id() const override;
    std::string className() const override;
    std::string role() const override;
    std::string label() const override;
    std::string text() const override;
    bool checked() const override;
    bool visible() const override;
    bool multiple() const override;
    std::vector<SelectOption> options() const override;
    void setChecked(bool checked) override;
    void chooseFiles(const std::vector<std::string>& paths) override;
    std::optional<std::string> attribute(std::string_view attributeName) const override;

private:
    const ElementRecord& record() const;

    SnapshotDocument* document_;
    int index_;
};

// The top-level document as one snapshot saw it. Reads come from the snapshot;
// writes and clicks go to the action sink tagged with the snapshot's generation.
class SnapshotDocument final : public Document {
public:
    SnapshotDocument(Snapshot snapshot, ActionSink sink);
    SnapshotDocument(const SnapshotDocument&) = delete;
    SnapshotDocument& operator=(const SnapshotDocument&) = delete;

    int length() const override;
    Element* item(int position) override;
    // The lookup of document.all: any element by id, and by name only the
    // kinds of element that carry a name there. Exact case.
    std::vector<Element*> namedItems(const std::string& name) override;
    std::string text() const override { return snapshot_.text; }

    std::uint64_t generation() const { return snapshot_.generation; }
    const std::string& url() const { return snapshot_.url; }
    bool truncated() const { return snapshot_.truncated; }

private:
    friend class SnapshotElement;
    void record(PageAction action);

    Snapshot snapshot_;
    ActionSink sink_;
    std::vector<SnapshotElement> elements_;
    std::unordered_map<std::string, std::vector<int>> named_;
};

// Whether an element of this tag is found by its name attribute in document.all.
bool carriesLookupName(const std::string& tagName);

} // namespace quillmoor::browser
