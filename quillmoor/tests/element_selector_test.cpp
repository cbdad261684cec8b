// The selectors a flow names elements by: what they read as, and which
// elements they name.
#include "element_selector.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
using Match = AttributeTest::Match;

// Each row parses one text and compares the whole result, so the order of the tests counts as
// well: "input.big[type=checkbox]#agree" must give class, type, id, as written. Tag and attribute
// names come out in lower case, "DIV" as "div" and "ALT" as "alt", while values keep their case.
// "[data-x=]" asks for an empty value and is a different test from "[required]", which asks for
// presence alone.
TEST(ElementSelector, ReadsTagsIdsClassesAndAttributeTests) {
    const struct {
        const char* text;
        // Holds nothing for a text the parser must refuse, so a refusal can be told from a
        // selector that has merely been read wrongly.
        std::optional<ElementSelector> selector;
    } rows[] = {
        {"select", ElementSelector{.tag = "select"}},
        {"#doneWithImages", ElementSelector{.tests = {{"id", Match::Equals, "doneWithImages"}}}},
        {"DIV.error-list", ElementSelector{"div", {{"class", Match::HasWord, "error-list"}}}},
        {"button[name=keep_old_area]",
         ElementSelector{"button", {{"name", Match::Equals, "keep_old_area"}}}},
        {"[role=\"progressbar\"]",
         ElementSelector{.tests = {{"role", Match::Equals, "progressbar"}}}},
        {"iframe[src*=captcha]", ElementSelector{"iframe", {{"src", Match::Contains, "captcha"}}}},
        {"a[href*=/d/]", ElementSelector{"a", {{"href", Match::Contains, "/d/"}}}},
        {"a[href$=.html]", ElementSelector{"a", {{"href", Match::EndsWith, ".html"}}}},
        {"img[ALT^='check']", ElementSelector{"img", {{"alt", Match::StartsWith, "check"}}}},
        {"input[required]", ElementSelector{"input", {{"required", Match::Present}}}},
        {"a[title=\"a ] b\"]", ElementSelector{"a", {{"title", Match::Equals, "a ] b"}}}},
        {"input.big[type=checkbox]#agree", ElementSelector{"input",
                                                           {{"class", Match::HasWord, "big"},
                                                            {"type", Match::Equals, "checkbox"},
                                                            {"id", Match::Equals, "agree"}}}},
        {"[data-x=]", ElementSelector{.tests = {{"data-x", Match::Equals, ""}}}},
        // Not selectors this program reads.
        {"", std::nullopt},
        {"div..x", std::nullopt},
        {"div span", std::nullopt},
        {"div>span", std::nullopt},
        {"[=x]", std::nullopt},
        {"[name~=x]", std::nullopt},
        {"[name=a\"b]", std::nullopt},
        {"[name=\"ab]", std::nullopt},
        {"[name=\"a\"b]", std::nullopt},
        {"[name=x", std::nullopt},
        {"a[href]]", std::nullopt},
    };
    // Comparing the optionals covers both kinds of row: an empty one equals nothing but another
    // empty one. EXPECT_EQ goes on after a failure, so one run shows all the rows that fail, each
    // with its text.
    for (const auto& row : rows)
        EXPECT_EQ(parseElementSelector(row.text), row.selector) << row.text;
}

// The elements give their tags in upper case and the selectors mostly in lower case, so a row that
// passes also shows that the case of a tag is ignored.
TEST(ElementSelector, NamesTheElementsWhoseAttributesPass) {
    // "hidden" is present with an empty value, so both "[hidden]" and "[hidden=]" pass, while
    // "lang" is absent and fails. The class has two words: ".wide" names one of them, but ".wid"
    // is just a part of one and must not match.
    const FakeElement frame(
        {.tag = "IFRAME",
         .className = "challenge wide",
         .attributes = {{"src", "https://x.test/captcha?k=1"}, {"hidden", ""}}});
    // These two set plain fields and no extra attributes, so FakeElement::attribute finds nothing
    // in its own list for them and hands the question to Element::attribute.
    const FakeElement link({.tag = "A", .href = "http://site/d/7000000001.html", .id = "own"});
    const FakeElement box({.tag = "INPUT", .name = "ok", .value = "yes", .type = "checkbox"});
    const struct {
        const char* selector;
        // A reference, so the rows share the three elements above, which have to be declared
        // before the table and outlive it.
        const FakeElement& element;
        bool named;
    } rows[] = {
        {"iframe[src*=captcha]", frame, true}, {"IFRAME[src^=https:]", frame, true},
        {"iframe[src$=k=1]", frame, true},     {"iframe[src*=recaptcha]", frame, false},
        {"iframe[src*='']", frame, false}, // an empty part finds nothing
        {"iframe[hidden]", frame, true},       {"iframe[hidden=]", frame, true},
        {"iframe[lang]", frame, false},        {"iframe.wide", frame, true},
        {"iframe.wid", frame, false},          {"a[href*=/d/]", link, true},
        {"a[href$=.html]#own", link, true},    {"a#other", link, false},
        {"div[href*=/d/]", link, false},       {"input[type=checkbox][value=yes]", box, true},
        {"input[name=OK]", box, false}, // values compare exactly
    };
    for (const auto& row : rows) {
        const auto selector = parseElementSelector(row.selector);
        // Has to stop the test here: the next line dereferences the selector, which must not be
        // done with an empty optional.
        ASSERT_TRUE(selector) << row.selector;
        EXPECT_EQ(selects(*selector, row.element), row.named) << row.selector;
    }
}

} // namespace
