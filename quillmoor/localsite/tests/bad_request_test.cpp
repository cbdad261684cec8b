/*
 * Sends the site requests it must turn down, over HTTP: unknown addresses, wrong methods,
 * incomplete forms, steps out of order and bodies that are too large. Besides the status, the
 * tests check that a refused request leaves nothing in the journal. Two of them end with a request
 * done right, which must add exactly one line.
 */
#include "site_fixture.h"

#include <algorithm>

using namespace localsite_test;
using namespace std::string_literals;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::SiteServer;
using quillmoor::localsite::VerificationPolicy;

namespace {

const std::string kForm = "/texas/houston/post/for-sale-wanted/furniture";
// A complete ad, already url-encoded, so tests can append more fields to it with "&".
const std::string kGoodAd = "PostingTitle=Sofa&PostingBody=Blue&FromEMail=a%40example.com";

} // namespace

TEST_F(LocalSite, UnknownAddressesAndWrongMethodsGetErrorPages) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Row {
        std::string method;
        std::string path;
        int status;
    };
    // A known address with the wrong method gives 405, an address that leads nowhere gives 404. So
    // GET on "/preview" is a 405, while "/submit", which is no step, is a 404. The row with
    // "%FF%FE" and "%00" decodes to bytes that are not UTF-8 and to a NUL, and must still get an
    // ordinary error page.
    const Row rows[] = {
        {"GET", "/nowhere", 404},
        {"GET", "/texas/atlantis", 404},
        {"GET", "/texas/austin/nowhere", 404},
        {"GET", "/texas/austin/post/jobs", 404},
        {"GET", "/texas/austin/post/community/no-such-thing", 404},
        {"GET", kForm + "/publish/more", 404},
        {"GET", kForm + "/submit", 404},
        {"GET", "/frame/other", 404},
        {"GET", "/%FF%FE/%00", 404},
        {"GET", kForm + "/preview", 405},
        {"GET", kForm + "/publish", 405},
        {"POST", "/", 405},
        {"POST", "/texas/austin", 405},
        {"POST", kForm, 405},
    };
    for (const auto& row : rows) {
        const Page page = row.method == "GET" ? get(row.path) : post(row.path, "a=b");
        EXPECT_EQ(page.status, row.status) << row.method << " " << row.path;
        // The heading shows that a readable page came back, not just a bare status.
        EXPECT_NE(page.html.find("<h1>"), std::string::npos) << row.path;
    }
    EXPECT_TRUE(journalLines().empty());
}

TEST_F(LocalSite, IncompleteOrGarbledFormsComeBackWithTheirErrors) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Row {
        std::string body;
        std::vector<std::string> errors;
    };
    // "+++" decodes to three spaces, so that title counts as missing. In the garbled row the title
    // and body still have some content, and the missing email is the error looked for. The last
    // row needs its "s" suffix: without it the string would end at the NUL after "PostingTitle=a".
    const Row rows[] = {
        {"", {"title is missing", "body is missing", "email address is missing"}},
        {"PostingTitle=+++&PostingBody=x&FromEMail=a%40b", {"title is missing"}},
        {"PostingTitle=t&PostingBody=x&FromEMail=nobody", {"does not look like one"}},
        {"%%%&=&&==&PostingTitle=%E0%A4&%ZZ=%&PostingBody=%", {"email address is missing"}},
        {"PostingTitle=a\0b&PostingBody=\xFF&FromEMail=a@b c"s, {"does not look like one"}},
    };
    for (const auto& row : rows) {
        const Page page = post(kForm + "/preview", row.body);
        EXPECT_EQ(page.status, 200) << row.body;
        // The status is 200 even for a refused ad, so the title tells the form page from the
        // preview. Only the listed errors are searched for; an additional one would not fail the
        // row.
        EXPECT_EQ(titleOf(page.html), "furniture | localboard") << row.body;
        for (const auto& error : row.errors)
            EXPECT_NE(page.html.find(error), std::string::npos) << row.body << ": " << error;
        EXPECT_EQ(formsOf(page.html).size(), 1u);
    }
    // Multipart posts are read too; a broken one is refused, not guessed at.
    const std::string boundary = "XyZ";
    const Page multipart = post(kForm + "/preview",
                                "--XyZ\r\nContent-Disposition: form-data; name=\"PostingTitle\""
                                "\r\n\r\nLamp\r\n--XyZ--\r\n",
                                "multipart/form-data; boundary=" + boundary);
    // The other fields are missing, so the form comes back, and it must hold the title that was
    // read from the multipart body.
    EXPECT_NE(multipart.html.find("value=\"Lamp\""), std::string::npos);
    // This body never reaches a closing boundary, so reading it fails and the answer is 400
    // instead of a form with errors.
    EXPECT_EQ(
        post(kForm + "/preview", "--XyZ\r\ngarbage", "multipart/form-data; boundary=XyZ").status,
        400);
    EXPECT_TRUE(journalLines().empty());
}

TEST_F(LocalSite, PostingStepsOutOfOrderAreRefused) {
    // Verification is on for every posting, so the preview has a word to type and the publish step
    // can be tried without it.
    ASSERT_NO_FATAL_FAILURE(start(SiteConfig{VerificationPolicy::always(), false}));
    struct Row {
        std::string step;
        std::string body;
    };
    // No key, a made-up key and an empty key. The made-up one has 32 characters like a real one,
    // so its length does not give it away.
    const Row rows[] = {
        {"/images", kGoodAd},
        {"/images", kGoodAd + "&postingKey=0123456789abcdef0123456789abcdef"},
        {"/publish", kGoodAd + "&postingKey="},
    };
    for (const auto& row : rows)
        EXPECT_EQ(post(kForm + row.step, row.body).status, 400) << row.step << " " << row.body;

    // A real key, but the word was never typed, the ad lost its title, or the
    // key is used under another ad's address.
    const Page preview = post(kForm + "/preview", kGoodAd);
    // The key is taken from the preview's form because the requests below are written by hand, not
    // submitted from the page.
    std::string key;
    const auto forms = formsOf(preview.html);
    ASSERT_EQ(forms.size(), 1u);
    for (const auto& control : forms[0].controls)
        if (control.name == "postingKey")
            key = control.value;
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(post(kForm + "/publish", kGoodAd + "&postingKey=" + key).status, 400);
    EXPECT_EQ(
        post(kForm + "/images", "PostingBody=Blue&FromEMail=a%40example.com&postingKey=" + key)
            .status,
        400);
    // The key was opened under Houston and is used here under Austin, with the same category and
    // the same ad. None of these three refusals may end the session, since the run below goes on
    // from the same preview.
    EXPECT_EQ(
        post("/texas/austin/post/for-sale-wanted/furniture/images", kGoodAd + "&postingKey=" + key)
            .status,
        400);
    EXPECT_TRUE(journalLines().empty());

    // Done right it publishes once; the same submission again is refused.
    const Page images = submit(preview, "finishForm", {{"verificationWord", wordOn(preview)}});
    const Page posted = submit(images, "finishForm");
    EXPECT_EQ(posted.status, 200);
    // Submits the same images page again with the same key. The journal count below shows that the
    // second try published nothing.
    EXPECT_EQ(submit(images, "finishForm").status, 400);
    EXPECT_EQ(journalLines().size(), 1u);
}

TEST_F(LocalSite, BodiesOverTheLimitAreRejected) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The good ad is 60 bytes and "&Ask=" adds 5, so this body is 65,401 bytes, 135 under the
    // limit of 65,536. The next one is 65,601, which is 65 over.
    const std::string nearLimit = kGoodAd + "&Ask=" + std::string(SiteServer::kMaxBody - 200, '9');
    EXPECT_EQ(post(kForm + "/preview", nearLimit).status, 200);

    const std::string over = kGoodAd + "&Ask=" + std::string(SiteServer::kMaxBody, '9');
    EXPECT_EQ(post(kForm + "/preview", over).status, 413);
    // Chunked bodies have no length to check up front; they are cut off all the same.
    auto chunked = client().Post(
        kForm + "/preview",
        [&](std::size_t offset, httplib::DataSink& sink) {
            // Sends pieces of up to 4096 bytes. Sixteen full ones come to exactly 65,536, the
            // limit itself, and the seventeenth brings the last 65 bytes that go over it.
            sink.write(over.data() + offset, std::min<std::size_t>(over.size() - offset, 4096));
            // Without done() the client would keep asking for more, as a chunked body has no
            // length that tells it where to end.
            if (offset + 4096 >= over.size())
                sink.done();
            return true;
        },
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
    EXPECT_EQ(chunked->status, 413);
    // The server goes on serving afterwards.
    EXPECT_EQ(get("/").status, 200);
}

TEST_F(LocalSite, ResendNeedsAnAddress) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Nothing sent, an empty address, one of spaces only, one without an "@", and a form without
    // the field all bring the form back with an error.
    for (const std::string body : {"", "email=", "email=+++", "email=not-an-address", "x=1"}) {
        const Page page = post("/help/resend", body);
        EXPECT_EQ(page.status, 200) << body;
        EXPECT_NE(page.html.find("class=\"error\""), std::string::npos) << body;
        EXPECT_EQ(formsOf(page.html).size(), 1u) << body;
    }
    EXPECT_TRUE(journalLines().empty());
    // The pluses decode to spaces around the address, and the journal must show it without them.
    EXPECT_EQ(post("/help/resend", "email=+me%40example.com+").status, 200);
    EXPECT_EQ(journalLines(), (std::vector<std::string>{
                                  R"({"event":"resend","email":"me@example.com","time":"T"})"}));
}
