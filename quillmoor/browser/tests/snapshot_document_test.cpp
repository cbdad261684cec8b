/*
 * Checks SnapshotDocument on records built by hand, with no browser and no JSON text. Small
 * builders make ElementRecords and a Snapshot, the document is constructed from that and a sink
 * for actions, and the tests read through item and namedItems or act through setValue, click and
 * chooseFile. The position in the record list is what identifies an element: lookups are
 * translated back to positions, and recorded actions carry a position with the snapshot's
 * generation. Each test builds its own documents, so nothing passes between them.
 */
#include "snapshot_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace quillmoor::browser {
namespace {

ElementRecord html(std::string tag, std::string name = {}, std::string id = {}) {
    ElementRecord element;
    element.tagName = std::move(tag);
    element.name = std::move(name);
    element.id = std::move(id);
    return element;
}

// Keeps the name and clears only the html flag, so a lookup that finds nothing shows that the flag
// decided it, not a missing name.
ElementRecord foreign(std::string tag, std::string name) {
    ElementRecord element = html(std::move(tag), std::move(name));
    element.html = false;
    return element;
}

// The default generation only fills the field; the test that compares generations passes its own,
// 41.
Snapshot snapshotOf(std::vector<ElementRecord> elements, std::uint64_t generation = 7) {
    Snapshot snapshot;
    snapshot.generation = generation;
    snapshot.elements = std::move(elements);
    return snapshot;
}

// Compares pointers with item(), so it also demands that lookup and item give the same object for
// a position. The result follows the order of found, an element found twice gives its position
// twice, and one foreign to the document gives none.
std::vector<int> positionsOf(SnapshotDocument& document, const std::vector<Element*>& found) {
    std::vector<int> positions;
    for (Element* element : found)
        for (int position = 0; position < document.length(); ++position)
            if (document.item(position) == element)
                positions.push_back(position);
    return positions;
}

TEST(SnapshotDocument, NamedLookupFollowsTheRulesOfDocumentAll) {
    SnapshotDocument document(
        snapshotOf({
            html("DIV", "", "box"),            // 0: found by id
            html("DIV", "divname"),            // 1: a div's name does not count
            html("INPUT", "field"),            // 2
            html("TEXTAREA", "field"),         // 3: shared name, both found
            html("INPUT", "same", "same"),     // 4: once, though name and id agree
            html("SPAN", "spanname", "field"), // 5: any element by id
            html("INPUT", "Mixed"),            // 6: exact case only
            html("P", "box"),                  // 7: p's name does not count
            html("IMG", "picture"),            // 8
            html("FORM", "posting"),           // 9
            html("META", "description"),       // 10
            html("BUTTON", "go"),              // 11
            html("LABEL", "go"),               // 12: label's name does not count
            foreign("a", "drawing"),           // 13: an SVG link is not an HTML one
            html("INPUT", "", ""),             // 14: empty name and id match nothing
            html("SELECT", "choice", "other"), // 15: name and id both lead here
        }),
        {});

    struct Case {
        std::string name;
        std::vector<int> positions;
    };
    // A lookup joins both ways of matching in document order: field gives 2 and 3 by name and 5, a
    // SPAN, by id. For box only the id at 0 counts, since the P at 7 merely has that name.
    const std::vector<Case> cases = {
        {"box", {0}},     {"divname", {}},  {"field", {2, 3, 5}},  {"same", {4}},
        {"spanname", {}}, {"Mixed", {6}},   {"mixed", {}},         {"MIXED", {}},
        {"picture", {8}}, {"posting", {9}}, {"description", {10}}, {"go", {11}},
        {"drawing", {}},  {"", {}},         {"choice", {15}},      {"other", {15}},
        {"absent", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        EXPECT_EQ(positionsOf(document, document.namedItems(c.name)), c.positions);
    }
}

TEST(SnapshotDocument, EveryKindThatCarriesANameIsFoundByIt) {
    for (const char* tag : {"A", "BUTTON", "EMBED", "FORM", "FRAME", "IFRAME", "IMG", "INPUT",
                            "MAP", "META", "OBJECT", "SELECT", "TEXTAREA"}) {
        SCOPED_TRACE(tag);
        SnapshotDocument document(snapshotOf({html(tag, "n")}), {});
        EXPECT_EQ(document.namedItems("n").size(), 1u);
    }
    // The entries input and Form are here for their spelling: tag names are compared with case,
    // and only the capital form counts as the HTML element.
    for (const char* tag : {"DIV", "SPAN", "LABEL", "OPTION", "P", "LINK", "PARAM", "input", "Form",
                            "OUTPUT", "FIELDSET"}) {
        SCOPED_TRACE(tag);
        SnapshotDocument document(snapshotOf({html(tag, "n")}), {});
        EXPECT_TRUE(document.namedItems("n").empty());
    }
}

TEST(SnapshotDocument, PositionsOutsideTheDocumentGiveNothing) {
    SnapshotDocument document(snapshotOf({html("HTML"), html("BODY")}), {});
    ASSERT_EQ(document.length(), 2);
    EXPECT_EQ(document.item(0)->tagName(), "HTML");
    EXPECT_EQ(document.item(1)->tagName(), "BODY");
    // Just outside either end, then the extremes of int, where a check that adds to or subtracts
    // from the position would overflow.
    for (const int position : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(document.item(position), nullptr) << position;

    SnapshotDocument empty(snapshotOf({}), {});
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.item(0), nullptr);
    EXPECT_TRUE(empty.namedItems("x").empty());
}

TEST(SnapshotDocument, ElementsReadTheirRecord) {
    ElementRecord link = html("A", "home", "top");
    link.href = "http://127.0.0.1:8080/next?a=1";
    // Markup is handed on as recorded, with the entity left undecoded.
    link.innerHTML = "B&amp;B <b>bold</b>";
    ElementRecord field = html("INPUT", "PostingTitle");
    field.value = "caf\xc3\xa9";
    SnapshotDocument document(snapshotOf({link, field}), {});

    Element& a = *document.item(0);
    EXPECT_EQ(a.tagName(), "A");
    EXPECT_EQ(a.name(), "home");
    EXPECT_EQ(a.href(), "http://127.0.0.1:8080/next?a=1");
    EXPECT_EQ(a.innerHTML(), "B&amp;B <b>bold</b>");
    EXPECT_EQ(a.value(), "");
    EXPECT_EQ(document.item(1)->value(), "caf\xc3\xa9");
}

TEST(SnapshotDocument, ActionsAreRecordedInOrderWithTheGeneration) {
    // Declared before the document because the sink holds it by reference.
    std::vector<PageAction> recorded;
    SnapshotDocument document(snapshotOf({html("INPUT", "a"), html("INPUT", "b")}, 41),
                              [&](PageAction action) { recorded.push_back(std::move(action)); });

    document.item(1)->setValue("first");
    document.item(0)->click();
    document.item(1)->setValue("");
    document.namedItems("a").front()->click();
    document.item(0)->chooseFile("/srv/ads/photo.jpg");

    // Five calls give five actions, with nothing merged or left out. Setting an empty text is
    // recorded too, since it clears the field in the page, and an element reached by name is
    // recorded under the same index, 0, as through item(0).
    const std::vector<PageAction> expected = {
        {PageAction::Kind::SetValue, 41, 1, "first"},
        {PageAction::Kind::Click, 41, 0, {}},
        {PageAction::Kind::SetValue, 41, 1, ""},
        {PageAction::Kind::Click, 41, 0, {}},
        {PageAction::Kind::ChooseFile, 41, 0, "/srv/ads/photo.jpg"},
    };
    EXPECT_EQ(recorded, expected);
    // A file input's value is the page's to tell, not the chosen path.
    EXPECT_EQ(document.item(0)->value(), "");
}

TEST(SnapshotDocument, TypeIsTheRecordedOne) {
    ElementRecord file = html("INPUT", "upload");
    file.type = "file";
    SnapshotDocument document(snapshotOf({file, html("A", "home")}), {});
    EXPECT_EQ(document.item(0)->type(), "file");
    EXPECT_EQ(document.item(1)->type(), "");
}

// Both inputs are called x, so a set value that was kept by name instead of by element would show
// up in the first one as well.
TEST(SnapshotDocument, ASetValueIsSeenByLaterReadsOfThatElementOnly) {
    SnapshotDocument document(snapshotOf({html("INPUT", "x"), html("INPUT", "x")}), {});
    document.namedItems("x").at(1)->setValue("new");
    EXPECT_EQ(document.item(1)->value(), "new");
    EXPECT_EQ(document.namedItems("x").at(1)->value(), "new");
    EXPECT_EQ(document.item(0)->value(), "");
}

// With no sink the calls must still return normally, and the set value is still there for later
// reads.
TEST(SnapshotDocument, ActionsWithoutASinkAreDropped) {
    SnapshotDocument document(snapshotOf({html("INPUT", "x")}), {});
    document.item(0)->setValue("v");
    document.item(0)->click();
    EXPECT_EQ(document.item(0)->value(), "v");
}

TEST(SnapshotDocument, LargePagesAreIndexedOnce) {
    constexpr int kCount = 40000;
    std::vector<ElementRecord> elements;
    elements.reserve(kCount);
    for (int index = 0; index < kCount; ++index)
        elements.push_back(html("INPUT", "f" + std::to_string(index % 1000)));
    SnapshotDocument document(snapshotOf(std::move(elements)), {});
    EXPECT_EQ(document.length(), kCount);
    // Names repeat every 1000 elements, so f999 sits at 999, 1999 and so on up to 39999: 40000 /
    // 1000 = 40 hits, the last at kCount - 1.
    const auto shared = document.namedItems("f999");
    ASSERT_EQ(shared.size(), 40u);
    EXPECT_EQ(shared.front(), document.item(999));
    EXPECT_EQ(shared.back(), document.item(kCount - 1));
}

} // namespace
} // namespace quillmoor::browser
