#include "raw_client.h"
#include "site.h"
#include "site_fixture.h"

#include <chrono>
#include <thread>

using namespace localsite_test;
using quillmoor::localsite::Faults;
using quillmoor::localsite::Journal;
using quillmoor::localsite::Site;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::VerificationPolicy;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kAlertLoop = "<script>for(;;)alert(\"x\")</script>\n";

// The page cut up to and including its <body> tag: what a stalled page sends.
std::string openingOf(const std::string& html) {
    return html.substr(0, html.find("<body>") + std::string_view("<body>").size());
}

// The page with every link that reads exactly one of `texts` cut out, and
// how many were cut.
std::pair<std::string, std::size_t> withoutLinks(std::string html,
                                                 const std::vector<std::string>& texts) {
    std::size_t cut = 0;
    for (const auto& text : texts) {
        const std::string end = "\">" + markupOf(text) + "</a>";
        for (std::size_t at = html.find(end); at != std::string::npos; at = html.find(end)) {
            const std::size_t start = html.rfind("<a href=\"", at);
            html.erase(start, at + end.size() - start);
            ++cut;
        }
    }
    return {html, cut};
}

} // namespace

class LocalSiteFaults : public LocalSite {
protected:
    void start(Faults faults) {
        LocalSite::start(SiteConfig{VerificationPolicy::never(), false, std::move(faults)});
    }

    // The page as a site without faults answers it, with the same origin.
    std::string plainPage(const std::string& path) const {
        Journal journal;
        Site site({}, journal);
        site.setOrigin(origin_);
        return site.handle({"GET", path, {}, {}}).html;
    }
};

// Each omitted link is cut from every page it was on, and nothing else moves:
// the rest of the page, the same name as plain text, other spellings.
TEST_F(LocalSiteFaults, OmittedLinksLeaveEverythingElseInPlace) {
    struct Row {
        std::vector<std::string> omitted;
        std::string path;
        std::size_t cut;
    };
    const Row rows[] = {
        {{"Austin"}, "/texas", 1},
        {{"Austin"}, "/texas/dallas", 1},      // among the nearby cities
        {{"Austin"}, "/texas/austin/post", 1}, // in the crumbs
        {{"Austin"}, "/texas/austin", 0},      // its own page names it in text only
        {{"austin"}, "/texas", 0},
        {{"Aus"}, "/texas", 0},
        {{"Texas"}, "/texas", 0},
        {{"Texas"}, "/", 1},
        {{"baby & kid stuff"}, "/texas/austin/post/for-sale-wanted", 1},
        {{"baby &amp; kid stuff"}, "/texas/austin/post/for-sale-wanted", 0},
        {{"help", "Texas"}, "/", 2},
        {{"help"}, "/help", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.omitted.front() + " on " + row.path);
        ASSERT_NO_FATAL_FAILURE(start(Faults{row.omitted, {}, {}}));
        const Page page = get(row.path);
        EXPECT_EQ(page.status, 200);
        const auto [expected, cut] = withoutLinks(plainPage(row.path), row.omitted);
        EXPECT_EQ(cut, row.cut);
        EXPECT_EQ(page.html, expected);
        TearDown();
    }
}

// The program's posting stops at the region page: no link leads to Austin.
TEST_F(LocalSiteFaults, AnOmittedCityCannotBeFound) {
    ASSERT_NO_FATAL_FAILURE(start(Faults{{"Austin"}, {}, {}}));
    const Page texas = follow(get("/"), "Texas");
    EXPECT_FALSE(firstLinkContaining(texas.html, "Austin"));
    EXPECT_TRUE(firstLinkContaining(texas.html, "Dallas"));
}

TEST_F(LocalSiteFaults, AStalledPageSendsItsHeadThenNothing) {
    ASSERT_NO_FATAL_FAILURE(start(Faults{{}, {"/texas/austin"}, {}}));
    const std::string plain = plainPage("/texas/austin");
    RawClient stalled(server_->port(), "/texas/austin");
    ASSERT_TRUE(stalled.connected());
    const std::string got = stalled.read(3s, "<body>");
    const std::size_t headEnd = got.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << got;
    const std::string head = got.substr(0, headEnd + 2);
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
    // The whole page is announced, plain, so a browser knows it is unfinished.
    EXPECT_NE(head.find("Content-Length: " + std::to_string(plain.size()) + "\r\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(head.find("Content-Encoding"), std::string::npos) << head;
    EXPECT_EQ(got.substr(headEnd + 4), openingOf(plain));

    EXPECT_EQ(stalled.read(500ms), "");
    EXPECT_FALSE(stalled.closedByServer());

    // Meanwhile every other address answers in full: only the exact path stalls.
    for (const std::string path : {"/texas/austin/", "/texas/austin/post", "/texas"}) {
        const Page page = get(path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_TRUE(page.html.ends_with("</html>\n")) << path;
    }
    const auto headOnly = client().Head("/texas/austin");
    ASSERT_TRUE(headOnly);
    EXPECT_EQ(headOnly->status, 200);
}

// A client that leaves frees its thread: after as many stalled clients have
// come and gone as the server has threads, a page still comes.
TEST_F(LocalSiteFaults, ClientsThatLeaveAStalledPageFreeTheServer) {
    ASSERT_NO_FATAL_FAILURE(start(Faults{{}, {"/texas/austin"}, {}}));
    for (unsigned i = 0; i < CPPHTTPLIB_THREAD_POOL_COUNT + 1; ++i) {
        RawClient stalled(server_->port(), "/texas/austin");
        ASSERT_NE(stalled.read(3s, "<body>").find("<body>"), std::string::npos) << i;
    }
    auto c = client();
    c.set_read_timeout(3);
    const auto home = c.Get("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
}

TEST_F(LocalSiteFaults, StoppingTheServerEndsAStalledPage) {
    ASSERT_NO_FATAL_FAILURE(start(Faults{{}, {"/texas/austin"}, {}}));
    RawClient stalled(server_->port(), "/texas/austin");
    ASSERT_NE(stalled.read(3s, "<body>").find("<body>"), std::string::npos);
    const auto asked = Clock::now();
    server_->stop();
    EXPECT_LT(Clock::now() - asked, 1500ms);
    EXPECT_EQ(stalled.read(2s), "");
    EXPECT_TRUE(stalled.closedByServer());
}

TEST_F(LocalSiteFaults, AnAlertLoopPageIsTheWholePageWithTheLoopBeforeItsEnd) {
    ASSERT_NO_FATAL_FAILURE(start(Faults{{}, {}, {"/texas/austin", "/help"}}));
    for (const std::string path : {"/texas/austin", "/help"}) {
        const Page page = get(path);
        EXPECT_EQ(page.status, 200);
        const std::size_t loop = page.html.find(kAlertLoop);
        ASSERT_NE(loop, std::string::npos) << path;
        EXPECT_EQ(page.html.substr(loop + kAlertLoop.size()), "</body>\n</html>\n");
        std::string rest = page.html;
        rest.erase(loop, kAlertLoop.size());
        EXPECT_EQ(rest, plainPage(path));
    }
    for (const std::string path : {"/texas/austin/post", "/texas", "/"})
        EXPECT_EQ(get(path).html, plainPage(path)) << path;
}

// The ad is out before its answer is held: a client killed now never learns it.
TEST_F(LocalSiteFaults, AHeldPublishIsJournaledAndItsAnswerNeverComes) {
    const std::string publish = "/texas/austin/post/for-sale-wanted/furniture/publish";
    ASSERT_NO_FATAL_FAILURE(start(Faults{{}, {}, {}, {publish}}));
    const Page adForm =
        follow(follow(follow(follow(follow(get("/"), "Texas"), "Austin"), "post to classifieds"),
                      "for sale / wanted"),
               "furniture");
    const Page preview = submit(adForm, "previewForm",
                                {{"PostingTitle", "Sofa"},
                                 {"Ask", "5"},
                                 {"GeographicArea", "here"},
                                 {"PostingBody", "Old."},
                                 {"FromEMail", "a@example.com"}});
    const Page images = submit(preview, "finishForm");
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& form : formsOf(images.html))
        if (pathOf(form.action) == publish)
            for (const auto& control : form.controls)
                if (!control.name.empty())
                    fields.emplace_back(control.name, control.value);
    ASSERT_FALSE(fields.empty()) << images.html;
    const std::string body = encodeForm(fields);
    RawClient held(server_->port());
    ASSERT_TRUE(held.send("POST " + publish +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                          "application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body));
    const std::string got = held.read(3s, "<body>");
    EXPECT_TRUE(got.starts_with("HTTP/1.1 200 OK\r\n")) << got;
    EXPECT_TRUE(got.ends_with("<body>")) << got;
    ASSERT_EQ(journalLines().size(), 1u);
    EXPECT_NE(journalLines()[0].find(R"("event":"post")"), std::string::npos);
    EXPECT_EQ(held.read(500ms), "");
    EXPECT_FALSE(held.closedByServer());
}
