#include "json_text.h"

#include <gtest/gtest.h>

namespace {

using text::JsonObject;
using text::jsonString;
using text::parseFlatJsonObject;

TEST(JsonText, StringsSurviveTheRoundTrip) {
    // The length 16 counts the NUL and the bell; without it the string would stop at the NUL.
    const std::string texts[] = {
        "",
        "plain",
        "quote \" and backslash \\ and slash /",
        "line\nbreak\ttab\rreturn\bback\fform",
        std::string("nul \0 and bell \a", 16),
        "Grüße, नमस्ते, 😀",
    };
    for (const auto& original : texts) {
        const auto parsed = parseFlatJsonObject("{\"k\":" + jsonString(original) + "}");
        ASSERT_TRUE(parsed) << original;
        EXPECT_EQ(std::get<std::string>(parsed->at("k")), original);
    }
}

TEST(JsonText, WritesEscapesAndReplacesBrokenUtf8) {
    EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    // The byte 0xff never occurs in UTF-8, so it comes back as the three bytes of U+FFFD.
    EXPECT_EQ(jsonString("bad \xff byte"), "\"bad \xEF\xBF\xBD byte\"");
}

// Records written before hold these bytes: one U+FFFD per broken sequence,
// control characters as \u00xx in lower case, "/" and DEL as they are.
TEST(JsonText, WritesTheBytesEarlierRecordsHold) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string given;
        std::string written;
    } cases[] = {
        {"\xC0\x80", "\"" + replacement + "\""},         // overlong NUL
        {"\xED\xA0\x80", "\"" + replacement + "\""},     // a surrogate's bytes
        {"\xF5\x80\x80\x80", "\"" + replacement + "\""}, // past U+10FFFF
        {"\xE2\x82"
         "A",
         "\"" + replacement + "A\""}, // cut short
        {"end \xE2\x82", "\"end " + replacement + "\""},
        {"\x1f\x7f/", "\"\\u001f\x7f/\""},
        {"\b\f\r\t", "\"\\b\\f\\r\\t\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.given), c.written) << c.written;
}

TEST(JsonText, ReadsEscapedUnitsAndSurrogatePairs) {
    // The raw literal leaves the escapes for the parser. The units d83d and de00 make U+1F600 only
    // when converted together, so this covers the gathering of units in string().
    const auto parsed = parseFlatJsonObject(R"({"k":"\u00e9\ud83d\ude00\/"})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::get<std::string>(parsed->at("k")), "é😀/");
}

TEST(JsonText, FlatObjectsOfStringsAndIntegers) {
    const auto parsed = parseFlatJsonObject(R"( { "row" : 12, "city":"Austin", "n":-3 } )");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(std::get<std::int64_t>(parsed->at("row")), 12);
    EXPECT_EQ(std::get<std::string>(parsed->at("city")), "Austin");
    EXPECT_EQ(std::get<std::int64_t>(parsed->at("n")), -3);
    EXPECT_EQ(parseFlatJsonObject("{}"), JsonObject{});
}

TEST(JsonText, AnythingElseIsRefused) {
    const char* lines[] = {
        "",
        "{",
        R"({"row":12,"city":"Aus)", // torn by a sudden stop
        R"({"row":12} trailing)",
        R"({"row":})",
        R"({"nested":{"a":1}})",
        R"({"list":[1]})",
        R"({"flag":true})",
        R"({"k":"bad \x escape"})",
        R"({"k":"\u12"})",
        "{\"k\":\"raw\nbreak\"}",
        R"([1,2])",
        R"({row:1})",
        R"({"row":1.5})",
        R"({"row":1e3})",
        R"({"row":99999999999999999999})",
        R"({"row":18446744073709551615})",
        R"({"k":null})",
    };
    for (const char* line : lines)
        EXPECT_FALSE(parseFlatJsonObject(line)) << line;
}

TEST(JsonText, TimestampsAreUtcToTheSecond) {
    using namespace std::chrono;
    EXPECT_EQ(text::utcTimestamp(system_clock::time_point{}), "1970-01-01T00:00:00Z");
    // The 999 milliseconds show that the fraction is dropped: rounding to the nearest second would
    // give 33.
    const auto when = sys_days{year{2026} / December / 14} + hours{20} + minutes{4} + seconds{32} +
                      milliseconds{999};
    EXPECT_EQ(text::utcTimestamp(when), "2026-12-14T20:04:32Z");
}

TEST(JsonText, TimestampsReadBackAsTheyAreWritten) {
    using namespace std::chrono;
    const auto when = sys_days{year{2027} / January / 6} + hours{10};
    EXPECT_EQ(text::readUtcTimestamp("2027-01-06T10:00:00Z"), when);
    EXPECT_EQ(text::readUtcTimestamp(text::utcTimestamp(when)), when);
    for (const char* bad : {"", "2027-01-06", "2027-01-06T10:00:00", "2027-02-30T10:00:00Z",
                            "2027-01-06T24:00:00Z", "2027-01-06 10:00:00Z", "2027-1-06T10:00:00Z"})
        EXPECT_FALSE(text::readUtcTimestamp(bad)) << bad;
}

} // namespace
