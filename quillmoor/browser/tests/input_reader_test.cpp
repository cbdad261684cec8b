/*
 * Feeds JSON texts as the recording script would send them to readUserInput and checks the
 * resulting input. A table covers the kind and value of each sort of input, and the fields
 * peculiar to some kinds are checked afterwards. Texts that are not an input must give an empty
 * result.
 */
#include "input_reader.h"

#include <gtest/gtest.h>

namespace quillmoor::browser {
namespace {

using Kind = UserInput::Kind;

TEST(InputReader, ReadsEachKindOfInputTheRecordingScriptTells) {
    const struct {
        const char* json;
        Kind kind;
        std::string value;
    } rows[] = {
        {R"({"kind":"link","target":{"tag":"A","caption":"create a posting","href":"http://s/post"}})",
         Kind::Link, ""},
        {R"({"kind":"typed","target":{"tag":"INPUT","type":"text","name":"price"},"value":"80"})",
         Kind::Typed, "80"},
        {R"({"kind":"chosen","target":{"tag":"SELECT","name":"n"},"value":"Texas","optionValue":"1"})",
         Kind::Chosen, "Texas"},
        {R"({"kind":"radio","target":{"tag":"INPUT","type":"radio","name":"n","label":"Austin"}})",
         Kind::Radio, ""},
        {R"({"kind":"checkbox","target":{"tag":"INPUT","name":"ok"},"checked":true})",
         Kind::Checkbox, ""},
        {R"({"kind":"files","target":{"tag":"INPUT","name":"pic"},"files":["a.jpg","b.png"],"multiple":true})",
         Kind::Files, ""},
        {R"({"kind":"press","target":{"tag":"BUTTON","name":"go","caption":"continue","nameShared":true},"lines":["x"]})",
         Kind::Press, ""},
        // A password's value is never kept, whatever a page sends.
        {R"({"kind":"password","target":{"tag":"INPUT","name":"pw","caption":"secret","value":"secret"},"value":"secret"})",
         Kind::Password, ""},
    };
    // Kinds without a text value, such as a checkbox or a link, must leave value empty.
    for (const auto& row : rows) {
        const auto input = readUserInput(row.json);
        ASSERT_TRUE(input) << row.json;
        EXPECT_EQ(input->kind, row.kind) << row.json;
        EXPECT_EQ(input->value, row.value) << row.json;
    }
    // The rows are picked by position from here on, so a new row belongs at the end of the table.
    const auto chosen = readUserInput(rows[2].json);
    // A choice keeps both texts: "Texas" as the value and "1" as the option's own value.
    EXPECT_EQ(chosen->optionValue, "1");
    const auto files = readUserInput(rows[5].json);
    EXPECT_EQ(files->files, (std::vector<std::string>{"a.jpg", "b.png"}));
    EXPECT_TRUE(files->multiple);
    const auto press = readUserInput(rows[6].json);
    EXPECT_TRUE(press->target.nameShared);
    EXPECT_EQ(press->target.caption, "continue");
    EXPECT_EQ(press->pageLines, std::vector<std::string>{"x"});
    const auto password = readUserInput(rows[7].json);
    // The row carries the secret three times; the copies inside the target must be emptied too.
    EXPECT_EQ(password->target.caption, "");
    EXPECT_EQ(password->target.value, "");
}

TEST(InputReader, TextsThatAreNoInputGiveNothing) {
    // In turn: no JSON, JSON that is not an object, a cut-off object, an unknown kind and a
    // missing kind.
    for (const char* text : {"", "null", "[]", "{", R"({"kind":"hover"})", R"({"target":{}})"})
        EXPECT_FALSE(readUserInput(text)) << text;
}

} // namespace
} // namespace quillmoor::browser
