/*
 * Passes hand-written JSON to readSnapshot and checks the snapshot that comes back. Faults are
 * treated at two levels: a bad element is emptied but keeps its position, while a bad outer object
 * gives no snapshot at all.
 */
#include "snapshot_reader.h"

#include <gtest/gtest.h>

namespace quillmoor::browser {
namespace {

TEST(SnapshotReader, ReadsEveryColumnInOrder) {
    // A row has nine columns: tag, name, id, value, href, inner HTML, the html flag, type and a
    // flat list of attribute names and values. The reader goes by position, so a change of order
    // must be made on both sides.
    const auto snapshot =
        readSnapshot(R"({"generation":12,"url":"http://127.0.0.1/p","truncated":false,"elements":[)"
                     R"(["HTML","","","","","",1,"",[]],)"
                     R"(["A","n","i","","http://127.0.0.1/next","B&amp;B \u00e9\ud834\udd1e",1,"",)"
                     R"(["href","/next","data-kind","\u00e9"]],)"
                     R"(["a","","","","http://127.0.0.1/svg","<text>s</text>",0,"",[]],)"
                     R"(["LI","","","3","","",1,"",[]],)"
                     R"(["INPUT","up","","","","",1,"file",["accept","image/png","odd"]]]})");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->generation, 12u);
    EXPECT_EQ(snapshot->url, "http://127.0.0.1/p");
    EXPECT_FALSE(snapshot->truncated);
    ASSERT_EQ(snapshot->elements.size(), 5u);
    const ElementRecord& link = snapshot->elements[1];
    EXPECT_EQ(link.tagName, "A");
    EXPECT_EQ(link.name, "n");
    EXPECT_EQ(link.id, "i");
    EXPECT_EQ(link.href, "http://127.0.0.1/next");
    // The entity stays as written because this is markup, while JSON escapes are decoded to UTF-8.
    // The surrogate pair becomes one character of four bytes.
    EXPECT_EQ(link.innerHTML, "B&amp;B \xc3\xa9\xf0\x9d\x84\x9e");
    EXPECT_TRUE(link.html);
    EXPECT_FALSE(snapshot->elements[2].html);
    EXPECT_EQ(snapshot->elements[3].value, "3");
    EXPECT_EQ(link.type, "");
    EXPECT_EQ(snapshot->elements[4].type, "file");
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(link.attributes, (Attributes{{"href", "/next"}, {"data-kind", "\xc3\xa9"}}));
    // A name without its value is dropped.
    EXPECT_EQ(snapshot->elements[4].attributes, (Attributes{{"accept", "image/png"}}));
}

TEST(SnapshotReader, AMalformedElementKeepsItsPlace) {
    // The address and the truncated flag are left out here, and the text is still a snapshot. The
    // fourth row has all nine columns but wrong types; the fifth has the right types but only
    // eight columns.
    const auto snapshot = readSnapshot(R"({"generation":1,"elements":[)"
                                       R"(["DIV","","","","","",1,"",[]],)"
                                       R"("not a row",)"
                                       R"(["SHORT"],)"
                                       R"([5,null,{},[],true,1,1,7,{}],)"
                                       R"(["INPUT","eight","","","","",1,"text"],)"
                                       R"(["INPUT","last","","","","",1,"submit",[]]]})");
    ASSERT_TRUE(snapshot);
    // Fatal, because the checks below index up to element 5.
    ASSERT_EQ(snapshot->elements.size(), 6u);
    EXPECT_EQ(snapshot->elements[1].tagName, "");
    EXPECT_EQ(snapshot->elements[2].tagName, "");
    EXPECT_EQ(snapshot->elements[3].tagName, "");
    EXPECT_EQ(snapshot->elements[3].name, "");
    EXPECT_EQ(snapshot->elements[3].type, "");
    // A row missing its attributes column is short, like any other short row.
    EXPECT_EQ(snapshot->elements[4].name, "");
    // The good row after four bad ones is still found at its original position.
    EXPECT_EQ(snapshot->elements[5].name, "last");
    EXPECT_EQ(snapshot->elements[5].type, "submit");
}

TEST(SnapshotReader, TextsThatAreNoSnapshotGiveNothing) {
    // The generation must be a number that is neither negative nor out of range, and elements must
    // be an array. Leaving out either one is enough to refuse the text.
    const char* const texts[] = {
        "",
        "null",
        "[]",
        "\"text\"",
        "{",
        R"({"elements":[]})",
        R"({"generation":"1","elements":[]})",
        R"({"generation":-1,"elements":[]})",
        R"({"generation":1e300,"elements":[]})",
        R"({"generation":1})",
        R"({"generation":1,"elements":{}})",
    };
    for (const char* text : texts)
        EXPECT_FALSE(readSnapshot(text)) << text;
}

TEST(SnapshotReader, TruncationIsCarried) {
    // An empty element list is valid, unlike a missing one.
    const auto snapshot = readSnapshot(R"({"generation":3,"truncated":true,"elements":[]})");
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->truncated);
    EXPECT_TRUE(snapshot->elements.empty());
}

} // namespace
} // namespace quillmoor::browser
