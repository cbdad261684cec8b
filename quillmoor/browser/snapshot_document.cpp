/*
 * Answers a flow's reads of the page from a snapshot already taken and turns its writes into
 * actions for a sink. The constructor builds one handle per element record plus an index from ids
 * and names to positions. A handle holds just the document's address and a position, and reads its
 * record through these. Writes go through the document's record(), tagged with the snapshot's
 * generation, so the page script can match them to the elements it kept.
 */
#include "snapshot_document.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillmoor::browser {

bool carriesLookupName(const std::string& tagName) {
    // HTML tag names of an HTML document come upper case; any other case is
    // a foreign element (SVG's "a") or an XML document's.
    static constexpr std::array<std::string_view, 13> kNamed = {
        "A",     "BUTTON", "EMBED", "FORM",   "FRAME",  "IFRAME",  "IMG",
        "INPUT", "MAP",    "META",  "OBJECT", "SELECT", "TEXTAREA"};
    return std::find(kNamed.begin(), kNamed.end(), tagName) != kNamed.end();
}

SnapshotDocument::SnapshotDocument(Snapshot snapshot, ActionSink sink)
    : snapshot_(std::move(snapshot)), sink_(std::move(sink)) {
    const int count = static_cast<int>(snapshot_.elements.size());
    // Handles are handed out as raw pointers into this vector, which is not resized after
    // construction, so they last as long as the document.
    elements_.reserve(snapshot_.elements.size());
    for (int index = 0; index < count; ++index) {
        elements_.emplace_back(*this, index);
        const ElementRecord& element = snapshot_.elements[static_cast<std::size_t>(index)];
        // Positions are added in document order, so elements sharing an id or name are listed that
        // way. An INPUT with id "a" and name "b" is found under both; a DIV with that name only
        // under "a". Empty ids and names are not entered, so looking up "" finds nothing.
        if (!element.id.empty())
            named_[element.id].push_back(index);
        // One entry per element even when its name and id agree.
        if (element.html && !element.name.empty() && element.name != element.id &&
            carriesLookupName(element.tagName))
            named_[element.name].push_back(index);
    }
}

int SnapshotDocument::length() const {
    return static_cast<int>(elements_.size());
}

Element* SnapshotDocument::item(int position) {
    if (position < 0 || position >= length())
        return nullptr;
    return &elements_[static_cast<std::size_t>(position)];
}

std::vector<Element*> SnapshotDocument::namedItems(const std::string& name) {
    std::vector<Element*> found;
    const auto entry = named_.find(name);
    if (entry == named_.end())
        return found;
    found.reserve(entry->second.size());
    for (const int index : entry->second)
        found.push_back(&elements_[static_cast<std::size_t>(index)]);
    return found;
}

void SnapshotDocument::record(PageAction action) {
    // Without a sink the action is dropped, though changes already made to the snapshot remain.
    if (sink_)
        sink_(std::move(action));
}

const ElementRecord& SnapshotElement::record() const {
    // Unchecked access: the constructor gives out only positions below the element count, and the
    // records are never added to or removed later.
    return document_->snapshot_.elements[static_cast<std::size_t>(index_)];
}

std::string SnapshotElement::tagName() const {
    return record().tagName;
}

std::string SnapshotElement::name() const {
    return record().name;
}

std::string SnapshotElement::innerHTML() const {
    return record().innerHTML;
}

std::string SnapshotElement::href() const {
    return record().href;
}

std::string SnapshotElement::value() const {
    return record().value;
}

std::string SnapshotElement::type() const {
    return record().type;
}

void SnapshotElement::setValue(const std::string& value) {
    // Later reads in the same step see the new value, as they would on the page.
    document_->snapshot_.elements[static_cast<std::size_t>(index_)].value = value;
    document_->record({PageAction::Kind::SetValue, document_->generation(), index_, value});
}

void SnapshotElement::click() {
    document_->record({PageAction::Kind::Click, document_->generation(), index_, {}});
}

void SnapshotElement::chooseFile(const std::string& path) {
    document_->record({PageAction::Kind::ChooseFile, document_->generation(), index_, path});
}

std::string SnapshotElement::id() const {
    return record().id;
}

std::string SnapshotElement::className() const {
    return record().className;
}

std::string SnapshotElement::role() const {
    return record().role;
}

std::string SnapshotElement::label() const {
    return record().label;
}

std::string SnapshotElement::text() const {
    return record().text;
}

bool SnapshotElement::checked() const {
    return record().checked;
}

bool SnapshotElement::visible() const {
    return record().visible;
}

bool SnapshotElement::multiple() const {
    return record().multiple;
}

std::vector<SelectOption> SnapshotElement::options() const {
    return record().options;
}

void SnapshotElement::setChecked(bool checked) {
    // A click is what the page's own listeners hear from a user; a radio
    // button already chosen stays so.
    if (record().checked == checked)
        return;
    // The new state is stored so that the comparison above works for the next call: on an unticked
    // box, true twice gives one click, true then false gives two.
    document_->snapshot_.elements[static_cast<std::size_t>(index_)].checked = checked;
    click();
}

void SnapshotElement::chooseFiles(const std::vector<std::string>& paths) {
    // The paths travel in the action's list and its text stays empty, whereas chooseFile puts its
    // one path in the text.
    document_->record({PageAction::Kind::ChooseFiles, document_->generation(), index_, {}, paths});
}

std::optional<std::string> SnapshotElement::attribute(std::string_view attributeName) const {
    // The comparison is exact and the recorded names are lower case, so "Title" does not match
    // "title" here.
    for (const auto& [name, value] : record().attributes)
        if (name == attributeName)
            return value;
    // The list leaves out attributes that have a field of their own, so a miss here does not yet
    // mean the element lacks the attribute.
    return Element::attribute(attributeName);
}

} // namespace quillmoor::browser
