/*
 * Checks the conversions in both directions on well-formed text of one to four UTF-8 bytes per
 * character, then on broken input, where the number of replacement characters matters as much as
 * their presence.
 */
#include "text/utf_convert.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    std::string utf8;
    std::u16string utf16;
};

TEST(UtfConvert, RoundTripsEveryEncodingLength) {
    // The string holding a NUL is built with an explicit length, as a bare literal would be cut at
    // the NUL. The four-byte case also covers a surrogate pair on the UTF-16 side.
    const RoundTrip cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE0\xA4\xB2\xE0\xA4\xBE\xE0\xA4\x96", u"\u0932\u093E\u0916"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::toUtf16(c.utf8), c.utf16);
        EXPECT_EQ(text::toUtf8(c.utf16), c.utf8);
    }
}

TEST(UtfConvert, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(text::toUtf16("a\xFF"
                            "b"),
              u"a\uFFFDb");
    EXPECT_EQ(text::toUtf16("\xC3"), u"\uFFFD");            // truncated sequence
    EXPECT_EQ(text::toUtf16("\xC0\xAF"), u"\uFFFD");        // overlong encoding
    EXPECT_EQ(text::toUtf16("\xED\xA0\x80"), u"\uFFFD");    // encoded surrogate
    EXPECT_EQ(text::toUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy"); // lone high surrogate
    EXPECT_EQ(text::toUtf8(u"\xDC00"), "\xEF\xBF\xBD");     // lone low surrogate
}

TEST(UtfConvert, ValidUtf8KeepsGoodTextAndReplacesBadSequences) {
    // Valid text has to come back byte for byte; a bad byte grows into the three bytes of U+FFFD.
    const struct {
        std::string bytes;
        std::string valid;
    } cases[] = {
        {"near \"x\": syntax error", "near \"x\": syntax error"},
        {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::toValidUtf8(c.bytes), c.valid);
}

} // namespace
