#include "journal.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <utility>

using namespace quillmoor::localsite;
using namespace std::string_literals;

TEST(FormBody, DecodesInOrderAndSurvivesGarbage) {
    struct Row {
        std::string body;
        FormFields fields;
    };
    // Splitting on & and = comes before decoding, so %26 gives a literal & inside the value of
    // Title. In "=v&&&=&k=" every piece without a name is dropped and only k is left, with an
    // empty value. A % not followed by two hex digits stays as typed, and a repeated name is kept
    // twice, in order.
    const Row rows[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"Title=Caf%C3%A9+%26+more%21&x=a%2Bb", {{"Title", "Café & more!"}, {"x", "a+b"}}},
        {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
        {"a=b=c&flag", {{"a", "b=c"}, {"flag", ""}}},
        {"=v&&&=&k=", {{"k", ""}}},
        {"x=%zz%4%&y=%", {{"x", "%zz%4%"}, {"y", "%"}}},
        {"x=%0D%0A%00", {{"x", "\r\n\0"s}}},
        {"x=%FF%C3&%E0%80%80=1", {{"x", "\uFFFD\uFFFD"}, {"\uFFFD\uFFFD\uFFFD", "1"}}},
        {"", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseFormBody(row.body), row.fields) << row.body;
}

TEST(CookieHeader, KeepsNamedPairsInOrder) {
    struct Row {
        std::string header;
        FormFields cookies;
    };
    const Row rows[] = {
        {"posted_before=1", {{"posted_before", "1"}}},
        {" a = 1 ;b=2=3; ;=x;flag", {{"a", "1"}, {"b", "2=3"}}},
        {"", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseCookieHeader(row.header), row.cookies) << row.header;
}

TEST(ValidUtf8, ReplacesEachBadSequence) {
    struct Row {
        std::string in;
        std::string out;
    };
    // One replacement stands for one rejected byte, not for one broken character. In the cut-short
    // row E2 asks for three bytes but two are left, so it is replaced alone; 82 cannot start a
    // sequence and is replaced next.
    const Row rows[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "é€😀"},
        {"\xC0\x80", "\uFFFD\uFFFD"},                     // overlong NUL
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"a\xE2\x82", "a\uFFFD\uFFFD"},                   // cut short
        {"\x80x", "\uFFFDx"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(validUtf8(row.in), row.out) << row.in;
}

TEST(Escaping, TextAttributesAndJson) {
    EXPECT_EQ(escapeText("a & b <c> \"d\" 'e'"), "a &amp; b &lt;c&gt; \"d\" 'e'");
    // Line breaks and tabs become numeric references because an HTML parser turns a raw CR LF into
    // a single LF; the references bring back the exact characters.
    EXPECT_EQ(escapeAttribute("a&b \"q\" 'r' <t>\r\n\tz"),
              "a&amp;b &quot;q&quot; &#39;r&#39; &lt;t&gt;&#13;&#10;&#9;z");
    struct Row {
        std::string in;
        std::string json;
    };
    const Row rows[] = {
        {"", R"("")"},
        {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"\x01\x1F\x7F"s + "\0"s, R"("\u0001\u001f)"
                                  "\x7F"
                                  R"(\u0000")"},
        {"Zürich – 😀 </script>", "\"Zürich – 😀 </script>\""},
        {"bad \xFF byte", "\"bad \uFFFD byte\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(jsonString(row.in), row.json) << row.in;
}

TEST(Trim, DropsBlanksAtTheEndsOnly) {
    struct Row {
        std::string in;
        std::string out;
    };
    const Row rows[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\r\n a  b \t", "a  b"},
        {"\va\f", "\va\f"}, // only what a typed line can carry
    };
    for (const auto& row : rows)
        EXPECT_EQ(trim(row.in), row.out) << row.in;
}

TEST(LooksLikeEmail, AsksOnlyForTheShape) {
    struct Row {
        std::string text;
        bool accepted;
    };
    // The last two rows sit on either side of the length bound: 250 + 4 = 254 bytes is accepted,
    // 251 + 4 = 255 is not. With several @ signs the last one divides the text, so a@b@c passes.
    const Row rows[] = {
        {"a@b", true},
        {"first.last+tag@example.co.uk", true},
        {"a@b@c", true},
        {"Zürich@example.ch", true},
        {"", false},
        {"nobody", false},
        {"@example.com", false},
        {"a@", false},
        {"a b@c", false},
        {"a@b\t", false},
        {"a\0b@c"s, false},
        {std::string(250, 'a') + "@b.c", true},
        {std::string(251, 'a') + "@b.c", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(looksLikeEmail(row.text), row.accepted) << row.text;
}

TEST(GroupedDigits, PutsACommaBetweenThousands) {
    // The last row is the largest 64-bit value, 20 digits, so its first group has two.
    const std::pair<std::uint64_t, std::string_view> rows[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {4'194'304, "4,194,304"},
        {100'000, "100,000"},
        {18'446'744'073'709'551'615u, "18,446,744,073,709,551,615"},
    };
    for (const auto& [number, text] : rows)
        EXPECT_EQ(groupedDigits(number), text);
}

TEST(WrittenNumber, TakesOnlyTheDigitsTheSiteWrites) {
    const std::pair<std::string_view, std::optional<std::uint64_t>> rows[] = {
        {"0", 0},
        {"7100000001", 7'100'000'001u},
        {"18446744073709551615", 18'446'744'073'709'551'615u},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"07", std::nullopt},
        {"00", std::nullopt},
        {"+7", std::nullopt},
        {"-7", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"7.html", std::nullopt},
        {"0x7", std::nullopt},
    };
    for (const auto& [text, number] : rows)
        EXPECT_EQ(writtenNumber(text), number) << text;
}

TEST(JournalEntries, HaveTheAgreedShape) {
    const PostedAd ad{"New York",
                      "New York City",
                      "for sale / wanted",
                      "cds / dvds / vhs",
                      {{"PostingTitle", "\"Live\" LP"}, {"Ask", "5"}, {"Ask", "6"}, {"a\nb", ""}}};
    EXPECT_EQ(postEntry(ad, "2023-11-14T22:13:20Z"),
              R"({"event":"post","region":"New York","city":"New York City",)"
              R"("category":"for sale / wanted","subCategory":"cds / dvds / vhs",)"
              R"("fields":{"PostingTitle":"\"Live\" LP","Ask":"5","a\nb":""},)"
              R"("pictures":[],"time":"2023-11-14T22:13:20Z"})");
    const PostedAd withPictures{
        "Texas",
        "Austin",
        "for sale / wanted",
        "tools",
        {{"PostingTitle", "Drill"}},
        {{"front \"1\".jpg", 1234, std::string(64, 'a')}, {"back.png", 5, std::string(64, 'b')}}};
    EXPECT_EQ(postEntry(withPictures, "T"),
              R"({"event":"post","region":"Texas","city":"Austin",)"
              R"("category":"for sale / wanted","subCategory":"tools",)"
              R"("fields":{"PostingTitle":"Drill"},"pictures":[)"
              R"({"name":"front \"1\".jpg","size":1234,"sha256":")" +
                  std::string(64, 'a') + R"("},{"name":"back.png","size":5,"sha256":")" +
                  std::string(64, 'b') + R"("}],"time":"T"})");
    const OtherPostedAd board{"British Columbia",
                              "Victoria",
                              "baby & kid stuff",
                              {{"headline", "Cot"}, {"zip", "V8W"}, {"zip", "V9A"}},
                              {{"cot.jpg", 7, std::string(64, 'c')}},
                              "http://127.0.0.1:1/ads/7100000001"};
    EXPECT_EQ(otherPostEntry(board, "T"),
              R"({"event":"post","flow":"other","region":"British Columbia","town":"Victoria",)"
              R"("kind":"baby & kid stuff","fields":{"headline":"Cot","zip":"V8W"},)"
              R"("pictures":[{"name":"cot.jpg","size":7,"sha256":")" +
                  std::string(64, 'c') +
                  R"("}],"address":"http://127.0.0.1:1/ads/7100000001","time":"T"})");
    EXPECT_EQ(resendEntry("x\"y@z", "T"), R"({"event":"resend","email":"x\"y@z","time":"T"})");
    EXPECT_EQ(utcTimestamp(std::chrono::system_clock::from_time_t(0)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utcTimestamp(std::chrono::system_clock::from_time_t(1700000000)),
              "2023-11-14T22:13:20Z");
}

TEST(JournalFile, AppendsWholeLines) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array.
    char path[] = "/tmp/localsite-append-XXXXXX";
    close(mkstemp(path));
    // Text already in the file shows that open() keeps what is there and append() adds after it.
    std::ofstream(path) << "earlier line\n";
    {
        Journal journal;
        std::string error;
        ASSERT_TRUE(journal.open(path, error)) << error;
        EXPECT_TRUE(journal.append("{\"n\":1}"));
        // Readable before the journal closes: each line is flushed.
        std::ifstream now(path);
        std::string all((std::istreambuf_iterator<char>(now)), {});
        EXPECT_EQ(all, "earlier line\n{\"n\":1}\n");
    }
    std::remove(path);
    Journal journal;
    std::string error;
    EXPECT_FALSE(journal.open("/nonexistent-dir/journal", error));
    EXPECT_NE(error.find("/nonexistent-dir/journal"), std::string::npos);
}
