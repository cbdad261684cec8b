/*
 * Drives a running site the way a visitor does: it follows links by their text, fills in forms and
 * reads titles, then compares the journal with what was typed. walkToForm leads from the home page
 * to the ad form, and resendFrom from the confirmation page through the resend and back home; the
 * tests do the steps between. Pages are kept as values, so a test can submit an earlier one again.
 * Each test has to call start() before its first request.
 */
#include "site_fixture.h"

#include "ad_fields.h"

#include <regex>
#include <set>
#include <thread>

using namespace localsite_test;
using quillmoor::localsite::adFieldTable;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::VerificationPolicy;

namespace {

// Each member is the text of a link to follow, in the order the walk takes them.
struct Route {
    std::string region;
    std::string city;
    std::string category;
    std::string subCategory;
};

// Looks through all forms of the page and ignores the case of the name.
bool hasControl(const Page& page, std::string_view name) {
    for (const auto& form : formsOf(page.html))
        for (const auto& control : form.controls)
            if (upper(control.name) == upper(name))
                return true;
    return false;
}

} // namespace

class LocalSiteWalk : public LocalSite {
protected:
    // Steps 1 to 5: home, region, city, post, category, sub-category.
    Page walkToForm(const Route& route) {
        const Page home = get("/");
        EXPECT_EQ(home.status, 200);
        const Page region = follow(home, route.region);
        const Page city = follow(region, route.city);
        const Page types = follow(city, "post to classifieds");
        const Page subs = follow(types, route.category);
        // The table's "&" reads "&amp;" in markup, which is what gets searched.
        const Page form = follow(subs, markupOf(route.subCategory));
        EXPECT_EQ(form.status, 200);
        EXPECT_EQ(titleOf(form.html), markupOf(route.subCategory) + " | localboard");
        return form;
    }

    // Steps 9 to 12: help pages, resend link, resend form, back home.
    void resendFrom(const Page& confirmation, const std::string& email) {
        // Adding the comparison counts the matching links. Exactly one is wanted, so that
        // following by text cannot mean a different link.
        std::size_t helpLinks = 0;
        for (const auto& link : linksOf(confirmation.html))
            helpLinks += upper(link.inner).find("HELP PAGES") != std::string::npos;
        EXPECT_EQ(helpLinks, 1u);
        const Page help = follow(confirmation, "help pages");
        const Page resend =
            follow(help, "click here to have your self-publishing email(s) re-sent");
        // A failing ASSERT here leaves only resendFrom, not the test that called it.
        ASSERT_EQ(resend.status, 200);
        std::size_t resendButtons = 0;
        for (const auto& form : formsOf(resend.html))
            for (const auto& control : form.controls)
                resendButtons += upper(control.value) == "RESEND";
        EXPECT_EQ(resendButtons, 1u);
        const Page done = submit(resend, "resend", {{"email", email}});
        EXPECT_EQ(done.status, 200);
        EXPECT_NE(done.html.find(markupOf(email)), std::string::npos);
        const auto home = firstLinkContaining(done.html, "home page");
        ASSERT_TRUE(home);
        EXPECT_EQ(get(home->href).status, 200);
    }
};

TEST_F(LocalSiteWalk, PostsAndResendsWithoutVerification) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Page form = walkToForm({"Texas", "Austin", "for sale / wanted", "tools"});
    const Page preview = submit(form, "previewForm",
                                {{"PostingTitle", "Cordless drill"},
                                 {"Ask", "25"},
                                 {"GeographicArea", "South Congress"},
                                 {"PostingBody", "Barely used.\r\nTwo batteries."},
                                 {"FromEMail", "seller@example.com"}});
    ASSERT_EQ(preview.status, 200);
    EXPECT_FALSE(hasControl(preview, "verificationWord"));
    // The preview shows the typed CR LF as a br tag and a line feed, while the journal below still
    // has the CR LF.
    EXPECT_NE(preview.html.find("Barely used.<br>\nTwo batteries."), std::string::npos);
    // Both the preview and the images page name their button finishForm. Only the second press
    // publishes, so the journal must still be empty in between.
    const Page images = submit(preview, "finishForm");
    ASSERT_EQ(titleOf(images.html), "add images | localboard");
    EXPECT_TRUE(journalLines().empty()) << "journaled before publishing";
    const Page confirmation = submit(images, "finishForm");
    ASSERT_EQ(confirmation.status, 200);
    ASSERT_EQ(titleOf(confirmation.html), "posted | localboard");
    resendFrom(confirmation, "seller@example.com");

    EXPECT_EQ(
        journalLines(),
        (std::vector<std::string>{
            R"({"event":"post","region":"Texas","city":"Austin","category":"for sale / wanted","subCategory":"tools","fields":{"PostingTitle":"Cordless drill","Ask":"25","GeographicArea":"South Congress","PostingBody":"Barely used.\r\nTwo batteries.","FromEMail":"seller@example.com"},"pictures":[],"time":"T"})",
            R"({"event":"resend","email":"seller@example.com","time":"T"})"}));
}

TEST_F(LocalSiteWalk, AsksForTheWordAndCarriesAwkwardTextExactly) {
    ASSERT_NO_FATAL_FAILURE(start(SiteConfig{VerificationPolicy::always(), false}));
    const Page form = walkToForm({"Ontario", "London", "community", "lost & found"});
    // Each value holds something that a step could damage: markup, quotes, characters outside
    // ASCII, a backslash, trailing spaces, or a plus sign, which form decoding reads as a space
    // unless it is encoded. The body also begins with a line break, and HTML parsers drop one that
    // comes right after a textarea's opening tag. The lone \n typed there is expected in the
    // journal as \r\n.
    const Typed ad = {{"PostingTitle", R"(Lost "Rex" & <b>friend</b> 'tabby')"},
                      {"Ask", "0 €"},
                      {"GeographicArea", "Zürich – Nord"},
                      {"PostingBody", "\nFirst line\r\n\ttabbed \\ back\r\n😀 end  "},
                      {"FromEMail", "owner+pets@example.org"}};
    const Page preview = submit(form, "previewForm", ad);
    ASSERT_EQ(preview.status, 200);
    EXPECT_NE(preview.html.find("Lost \"Rex\" &amp; &lt;b&gt;friend&lt;/b&gt; 'tabby'"),
              std::string::npos);
    const std::string word = wordOn(preview);
    ASSERT_EQ(word.size(), 5u);

    // Both tries start from the first preview, and an empty word is refused just like a wrong one.
    // The answer is a preview again, with an error, the button and a word of five characters to
    // try.
    for (const std::string wrong : {"", "wrong"}) {
        const Page again = submit(preview, "finishForm", {{"verificationWord", wrong}});
        EXPECT_EQ(titleOf(again.html), "preview | localboard") << wrong;
        EXPECT_NE(again.html.find("class=\"error\""), std::string::npos) << wrong;
        EXPECT_TRUE(hasControl(again, "finishForm"));
        EXPECT_TRUE(hasControl(again, "verificationWord"));
        EXPECT_EQ(wordOn(again).size(), 5u);
    }
    // A wrong try gives a new word; the last one shown is the one that counts.
    const Page retry = submit(preview, "finishForm", {{"verificationWord", "wrong"}});
    // The word is typed in upper case, so the check has to accept it in that form.
    const Page images = submit(retry, "finishForm", {{"verificationWord", upper(wordOn(retry))}});
    ASSERT_EQ(titleOf(images.html), "add images | localboard");
    // Every word asked for is journaled, the first before anything was posted.
    EXPECT_EQ(journalLines(true).front(),
              R"({"event":"verification","word":")" + word + R"(","time":"T"})");
    const Page confirmation = submit(images, "finishForm");
    ASSERT_EQ(titleOf(confirmation.html), "posted | localboard");
    resendFrom(confirmation, "owner+pets@example.org");

    EXPECT_EQ(
        journalLines(),
        (std::vector<std::string>{
            R"({"event":"post","region":"Ontario","city":"London","category":"community","subCategory":"lost & found","fields":{"PostingTitle":"Lost \"Rex\" & <b>friend</b> 'tabby'","Ask":"0 €","GeographicArea":"Zürich – Nord","PostingBody":"\r\nFirst line\r\n\ttabbed \\ back\r\n😀 end  ","FromEMail":"owner+pets@example.org"},"pictures":[],"time":"T"})",
            R"({"event":"resend","email":"owner+pets@example.org","time":"T"})"}));
}

// Each field of the ad's table is on the form, a textarea when it has many
// lines, shown on the preview and carried on to the publishing.
TEST_F(LocalSiteWalk, TheFormAndPreviewOfferEveryFieldOfTheTable) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Page form = walkToForm({"Texas", "El Paso", "services offered", "computer services"});
    const auto forms = formsOf(form.html);
    ASSERT_EQ(forms.size(), 1u);
    Typed ad;
    std::vector<std::string> formNames;
    for (const auto& field : adFieldTable()) {
        // Shaped like an address, so it passes whatever check the field has.
        ad.emplace_back(field.name, std::string(field.name) + "&<i>@example.com");
        formNames.emplace_back(field.name);
        const auto control = std::find_if(forms[0].controls.begin(), forms[0].controls.end(),
                                          [&](const Control& c) { return c.name == field.name; });
        ASSERT_NE(control, forms[0].controls.end()) << field.name;
        EXPECT_EQ(control->tag, field.lines > 1 ? "textarea" : "input") << field.name;
    }
    formNames.emplace_back("previewForm");
    std::vector<std::string> offered;
    for (const auto& control : forms[0].controls)
        offered.push_back(control.name);
    // Comparing whole lists also fixes the order, the table's order with the button last, and
    // rules out extra controls.
    EXPECT_EQ(offered, formNames);

    const Page preview = submit(form, "previewForm", ad);
    ASSERT_EQ(titleOf(preview.html), "preview | localboard");
    // Cut off at the first form, because a value that merely travels inside the form would
    // otherwise count as shown. Without any form, find gives npos and the whole page is kept.
    const std::string shown = preview.html.substr(0, preview.html.find("<form"));
    for (const auto& [name, value] : ad)
        EXPECT_NE(shown.find(markupOf(value)), std::string::npos) << name;
    // The inner submit leaves the preview for the images page, the outer one publishes.
    const Page confirmation = submit(submit(preview, "finishForm"), "finishForm");
    ASSERT_EQ(titleOf(confirmation.html), "posted | localboard");
    // The typed values hold no quotes, backslashes or control characters, so JSON leaves them
    // unchanged and plain joining gives the expected text.
    std::string fields;
    for (const auto& [name, value] : ad)
        fields += (fields.empty() ? "\"" : ",\"") + name + "\":\"" + value + "\"";
    ASSERT_EQ(journalLines().size(), 1u);
    EXPECT_NE(journalLines()[0].find("\"fields\":{" + fields + "}"), std::string::npos)
        << journalLines()[0];
}

TEST_F(LocalSiteWalk, EveryNthPostingAsksForTheWord) {
    ASSERT_NO_FATAL_FAILURE(start(SiteConfig{VerificationPolicy::everyNth(2), false}));
    const Page form = walkToForm({"Florida", "Miami", "services offered", "legal services"});
    const Typed ad = {{"PostingTitle", "Wills"},
                      {"PostingBody", "Simple wills."},
                      {"FromEMail", "law@example.com"}};
    std::vector<bool> asked;
    // Nothing is published here, so it is the previews that are counted: with 2, the second and
    // fourth ask for the word, even though all five come from the same form page.
    for (int posting = 0; posting < 5; ++posting)
        asked.push_back(hasControl(submit(form, "previewForm", ad), "verificationWord"));
    EXPECT_EQ(asked, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(LocalSiteWalk, FramesAreServedOnlyWhenAskedFor) {
    for (const bool frames : {false, true}) {
        SCOPED_TRACE(frames ? "--frames" : "no frames");
        ASSERT_NO_FATAL_FAILURE(start(SiteConfig{VerificationPolicy::never(), frames}));
        const Page city = follow(follow(get("/"), "California"), "San Diego");
        const Page types = follow(city, "post to classifieds");
        const Page preview =
            submit(follow(follow(types, "for sale / wanted"), "bicycles"), "previewForm",
                   {{"PostingTitle", "Road bike"},
                    {"PostingBody", "54 cm frame."},
                    {"FromEMail", "rider@example.com"}});
        // Holds pointers so the pages are not copied. The number is how many iframes the page has
        // with frames on; with them off, each page must have none.
        const std::vector<std::pair<const Page*, std::size_t>> pages = {
            {&city, 2}, {&types, 1}, {&preview, 1}};
        for (const auto& [page, count] : pages) {
            const auto sources = iframeSources(page->html);
            EXPECT_EQ(sources.size(), frames ? count : 0u) << page->url;
            for (const auto& source : sources) {
                const Page frame = get(source);
                EXPECT_EQ(frame.status, 200) << source;
                EXPECT_TRUE(linksOf(frame.html).empty()) << source;
            }
        }
        // The walk goes on unchanged with frames.
        EXPECT_EQ(titleOf(submit(preview, "finishForm").html), "add images | localboard");
        // Called by hand to end this round before the next start(). gtest calls TearDown once more
        // after the test, so it has to bear running twice in a row.
        TearDown();
    }
}

// The server answers from several threads; each ad still lands exactly once, whole.
TEST_F(LocalSiteWalk, ParallelPostingsEachLandOnce) {
    ASSERT_NO_FATAL_FAILURE(start(SiteConfig{VerificationPolicy::always(), false}));
    const Page form = walkToForm({"New York", "New York City", "for sale / wanted", "tickets"});
    std::vector<std::thread> posters;
    // n is captured by value because the loop changes it while threads run. form is shared by
    // reference, only read, and outlives the threads because they are joined below.
    for (int n = 0; n < 4; ++n)
        posters.emplace_back([&, n] {
            const Page preview = submit(form, "previewForm",
                                        {{"PostingTitle", "Seat " + std::to_string(n)},
                                         {"PostingBody", std::string(2000, 'x')},
                                         {"FromEMail", "fan@example.com"}});
            // Each thread answers with the word of its own preview, so the word asked of one
            // visitor must not replace another's.
            const Page images =
                submit(preview, "finishForm", {{"verificationWord", wordOn(preview)}});
            EXPECT_EQ(submit(images, "finishForm").status, 200);
        });
    for (auto& poster : posters)
        poster.join();
    // A multiset ignores the order in which the threads finish but, unlike a set, still shows an
    // ad that was journaled twice.
    std::multiset<std::string> titles;
    // x{2000} asks for the full body, so a line cut short or mixed with another's text does not
    // match. The re delimiter is needed because the pattern itself contains )", which would end a
    // plain raw string.
    static const std::regex line(
        R"re(\{"event":"post","region":"New York","city":"New York City",.*"PostingTitle":"(Seat \d)","Ask":"","GeographicArea":"","PostingBody":"x{2000}","FromEMail":"fan@example\.com"\},"pictures":\[\],"time":"T"\})re");
    for (const auto& entry : journalLines()) {
        std::smatch match;
        // If the line does not match, match[1] is an empty string, which goes into titles and
        // makes the last comparison fail as well. The message is cut to 200 characters because the
        // body alone has 2,000.
        EXPECT_TRUE(std::regex_match(entry, match, line)) << entry.substr(0, 200);
        titles.insert(match[1].str());
    }
    EXPECT_EQ(titles, (std::multiset<std::string>{"Seat 0", "Seat 1", "Seat 2", "Seat 3"}));
}
