/*
 * Checks the table of ad fields and the two functions that work on a submitted form: one strips
 * the posting's own fields from it, the other lists what is wrong with the ad. Both functions are
 * run over rows of input and expected output, compared whole, so order and repeated fields count
 * too.
 */
#include "ad_fields.h"

#include <gtest/gtest.h>

#include <set>

using namespace quillmoor::localsite;

// The form, the preview and the checks all read the table by name.
TEST(AdFields, TheTableIsConsistent) {
    std::set<std::string_view> names;
    for (const auto& field : adFieldTable()) {
        // The second member of insert's result is false for a name already in the set, so a
        // duplicate fails here.
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        EXPECT_GT(field.size, 0) << field.name;
        EXPECT_GE(field.lines, 1) << field.name;
        // A field has a message for being missing exactly when it is checked: a check without a
        // message fails, and so does a message that could never be shown.
        EXPECT_EQ(field.check == FieldCheck::None, field.missing.empty()) << field.name;
        EXPECT_FALSE(field.preview.tag.empty()) << field.name;
    }
    EXPECT_TRUE(names.contains(kTitleField));
    EXPECT_TRUE(names.contains(kEmailField));
    EXPECT_FALSE(adFieldTable().front().besidePrevious) << "the form must open a line first";
}

TEST(AdFields, TheAdIsWhatCameWithoutThePostingsOwnFields) {
    struct Row {
        FormFields form;
        FormFields ad;
    };
    // The third row shows that the order is kept and that both "Extra" fields survive, with the
    // posting's fields taken out from between them.
    const Row rows[] = {
        {{}, {}},
        {{{"postingKey", "k"},
          {"previewForm", "Continue"},
          {"finishForm", "x"},
          {"verificationWord", "amber"}},
         {}},
        {{{"FromEMail", "a@b"},
          {"postingKey", "k"},
          {"Extra", "1"},
          {"PostingTitle", "t"},
          {"Extra", "2"},
          {"finishForm", "Continue"}},
         {{"FromEMail", "a@b"}, {"Extra", "1"}, {"PostingTitle", "t"}, {"Extra", "2"}}},
        // Names are exact: another case is an ad field of its own.
        {{{"PostingKey", "k"}, {"postingkey", "k"}}, {{"PostingKey", "k"}, {"postingkey", "k"}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(adOf(row.form), row.ad);
}

TEST(AdFields, ProblemsComeInFormOrder) {
    const std::string noTitle = "The posting title is missing.";
    const std::string noBody = "The posting body is missing.";
    const std::string noEmail = "Your email address is missing.";
    const std::string badEmail = "Your email address does not look like one (name@example.com).";
    const FormFields good = {{"PostingTitle", "t"}, {"PostingBody", "b"}, {"FromEMail", "a@b"}};
    struct Row {
        FormFields ad;
        std::vector<std::string> problems;
    };
    // The third row sends the email first and the title last, yet the body's problem is expected
    // before the email's: the order is the form's, not the sender's. A body of nothing but white
    // space counts as missing. Spaces around an address are accepted, one inside it is not.
    const Row rows[] = {
        {{}, {noTitle, noBody, noEmail}},
        {good, {}},
        {{{"FromEMail", "nobody"}, {"PostingBody", " \r\n\t"}, {"PostingTitle", "t"}},
         {noBody, badEmail}},
        {{{"PostingTitle", "t"}, {"PostingBody", "b"}, {"FromEMail", "  a@b  "}}, {}},
        {{{"PostingTitle", "t"}, {"PostingBody", "b"}, {"FromEMail", "a b@c"}}, {badEmail}},
        // The first of two same-named fields is the one that counts.
        {{{"PostingTitle", ""}, {"PostingTitle", "t"}, {"PostingBody", "b"}, {"FromEMail", "a@b"}},
         {noTitle}},
        // Price and area may be left out.
        {{{"Ask", ""},
          {"GeographicArea", " "},
          {"PostingTitle", "t"},
          {"PostingBody", "b"},
          {"FromEMail", "a@b"}},
         {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(problemsWith(row.ad), row.problems);
}
