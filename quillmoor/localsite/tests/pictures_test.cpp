// The picture steps through the Site alone, without HTTP.
#include "page_reader.h"
#include "picture_samples.h"
#include "sha256.h"
#include "site.h"
#include "temp_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using namespace quillmoor::localsite;
using namespace localsite_test;

namespace {

const std::string kForm = "/texas/austin/post/for-sale-wanted/tools";
// openPosting puts these after the key, and the images page is expected to carry them in this same
// order.
const FormFields kAd = {
    {"PostingTitle", "Drill"}, {"PostingBody", "Works."}, {"FromEMail", "me@example.com"}};

// "picture" is the name of the file input on the images page; a file sent under another name
// counts as no picture chosen.
UploadedFile fileOf(const PictureSample& sample) {
    return {"picture", sample.name, sample.type, sample.bytes};
}

// SetUp opens a fresh journal but makes no site, so each test has to call start before post,
// openPosting or atImages. From there a posting goes through preview, images, any number of
// uploads and publish, and the journal file shows what was kept.
class SitePictures : public testing::Test {
protected:
    void SetUp() override {
        journalPath_ = freshTempFile("localsite-pictures");
        std::string error;
        ASSERT_TRUE(journal_.open(journalPath_, error)) << error;
    }
    void TearDown() override { std::remove(journalPath_.c_str()); }

    void start(PictureLimits limits,
               VerificationPolicy verification = VerificationPolicy::never()) {
        site_ = std::make_unique<Site>(SiteConfig{verification, false, {}, limits}, journal_);
    }

    SiteResponse post(const std::string& step, FormFields form,
                      std::vector<UploadedFile> files = {}) {
        // The request goes straight to handle, with the form and files already taken apart, so
        // nothing here depends on how multipart bodies are parsed.
        return site_->handle({"POST", kForm + "/" + step, {}, std::move(form), std::move(files)});
    }

    // The key the preview issued, with the ad it carries.
    FormFields openPosting() {
        const SiteResponse preview = post("preview", kAd);
        static const std::regex key(R"re(name="postingKey" value="([0-9a-f]{32})")re");
        std::smatch match;
        // ASSERT_TRUE can't be used in a function that returns a value. Without a match the
        // failure is recorded and the helper goes on with an empty key, so later steps fail as
        // well.
        EXPECT_TRUE(std::regex_search(preview.html, match, key)) << preview.html;
        // The key has to stay at index 0: the refusals test swaps or drops it by position.
        FormFields form = {{"postingKey", match[1].str()}};
        form.insert(form.end(), kAd.begin(), kAd.end());
        return form;
    }

    // An open posting past the images page.
    FormFields atImages() {
        FormFields form = openPosting();
        EXPECT_EQ(post("images", form).status, 200);
        return form;
    }

    // The first post event in the journal, or an empty string when nothing was published, in which
    // case every search in it fails. The file is read anew on each call, so call this after
    // publish.
    std::string postLine() const {
        std::ifstream in(journalPath_);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(R"({"event":"post")"))
                return line;
        return {};
    }

    Journal journal_;
    std::string journalPath_;
    // Declared after journal_ so that it is destroyed first: the site is built on that journal and
    // must not outlive it.
    std::unique_ptr<Site> site_;
};

// The name goes in unescaped, so this suits plain names only. For example, "a.gif", 6 and "ab"
// give {"name":"a.gif","size":6,"sha256":"ab"}.
std::string pictureJson(std::string_view name, std::size_t size, std::string_view sha256) {
    return R"({"name":")" + std::string(name) + R"(","size":)" + std::to_string(size) +
           R"(,"sha256":")" + std::string(sha256) + R"("})";
}

} // namespace

TEST(Sha256, MatchesKnownVectors) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A million bytes fill exactly 15,625 blocks of 64, so the padding needs a block of its own,
    // and the state has to carry over correctly through a long run of blocks.
    EXPECT_EQ(sha256Hex(std::string(1'000'000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(SitePictures, ImagesPageOffersTheUploadFormFirstThenTheFinishForm) {
    start({});
    // Posts the step itself instead of calling atImages, which throws the page away.
    const SiteResponse page = post("images", openPosting());
    ASSERT_EQ(page.status, 200);
    const auto forms = formsOf(page.html);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_TRUE(forms[0].action.ends_with(kForm + "/upload")) << forms[0].action;
    EXPECT_TRUE(forms[1].action.ends_with(kForm + "/publish")) << forms[1].action;
    EXPECT_NE(page.html.find(R"(<form method="post" enctype="multipart/form-data" action=")"),
              std::string::npos);
    EXPECT_NE(page.html.find(
                  R"(<input type="file" name="picture" accept="image/jpeg,image/png,image/gif">)"),
              std::string::npos);
    for (const auto& form : forms) {
        std::vector<std::string> names;
        for (const auto& control : form.controls)
            names.push_back(control.name);
        // Both forms must begin with the key and the whole ad, since either button sends only its
        // own form's fields and the next step needs them all.
        const std::vector<std::string> carried = {"postingKey", "PostingTitle", "PostingBody",
                                                  "FromEMail"};
        EXPECT_TRUE(std::equal(carried.begin(), carried.end(), names.begin()));
    }
    EXPECT_EQ(forms[0].controls.back().name, "uploadPicture");
    EXPECT_EQ(forms[1].controls.back().name, "finishForm");
    EXPECT_NE(page.html.find("No pictures yet."), std::string::npos);
    EXPECT_EQ(page.html.find("keeps none"), std::string::npos);
}

TEST_F(SitePictures, EachKindIsListedAndJournaledInUploadOrder) {
    start({});
    const FormFields form = atImages();
    std::string listed;
    for (const PictureSample& sample : pictureSamples()) {
        const SiteResponse page = post("upload", form, {fileOf(sample)});
        ASSERT_EQ(page.status, 200) << sample.name << page.html;
        // The expected list grows with each upload and is searched for as one piece. After
        // side.png the page must show front.jpg and side.png next to each other in that order, so
        // a lost, reordered or repeated entry breaks the match.
        listed += "<li><span class=\"picture-name\">" + sample.name +
                  "</span> <span class=\"picture-size\">(" + std::to_string(sample.bytes.size()) +
                  " bytes)</span></li>\n";
        EXPECT_NE(page.html.find(listed), std::string::npos) << page.html;
        EXPECT_EQ(formsOf(page.html).size(), 2u);
    }
    ASSERT_EQ(post("publish", form).status, 200);
    // The sizes are the samples' byte counts, such as 11 + 7 = 18 for front.jpg. Running the match
    // from the opening bracket to the time field leaves no room for a fourth picture.
    EXPECT_NE(
        postLine().find(R"("pictures":[)" + pictureJson("front.jpg", 18, jpegSample().sha256) +
                        "," + pictureJson("side.png", 20, pngSample().sha256) + "," +
                        pictureJson("back.gif", 15, pictureSamples()[2].sha256) + R"(],"time":")"),
        std::string::npos)
        << postLine();
}

TEST_F(SitePictures, RefusalsSayWhyAndOfferNoFormToGoOn) {
    // At most 64 bytes a picture and two pictures an ad. The 18-byte JPEG uploaded below takes the
    // first place before the rows run.
    start({64, 2});
    const FormFields form = atImages();
    ASSERT_EQ(post("upload", form, {fileOf(jpegSample())}).status, 200);
    FormFields unknown = form;
    unknown[0].value = std::string(32, '0');
    const FormFields noKey(form.begin() + 1, form.end());
    struct Row {
        std::string what;
        FormFields form;
        std::vector<UploadedFile> files;
        int status;
        std::string message; // as the page's markup reads
    };
    // The rows share one posting and their order matters: the GIF87a row fills the second and last
    // place, so "one too many" has to follow it. The kind is judged by the leading bytes, not by
    // the declared type: "hello" sent as image/jpeg is refused, while GIF87a sent as text/plain is
    // taken. The large file is one byte over the limit, and its message names it without the
    // folders.
    const Row rows[] = {
        {"no file", form, {}, 400, "No picture was chosen."},
        {"another control",
         form,
         {{"photo", "a.jpg", "image/jpeg", jpegOfSize(10)}},
         400,
         "No picture was chosen."},
        {"text",
         form,
         {{"picture", "notes.txt", "image/jpeg", "hello"}},
         415,
         "The file \"notes.txt\" is not a JPEG, PNG or GIF picture."},
        {"empty",
         form,
         {{"picture", "empty.png", "image/png", ""}},
         415,
         "The file \"empty.png\" is not a JPEG, PNG or GIF picture."},
        {"markup in the name",
         form,
         {{"picture", "<i>x.gif", "image/gif", "GIF90a"}},
         415,
         "The file \"&lt;i&gt;x.gif\" is not"},
        {"too large",
         form,
         {{"picture", "C:\\photos\\big.jpg", "image/jpeg", jpegOfSize(65)}},
         413,
         "The picture \"big.jpg\" is 65 bytes; a picture may be at most 64 bytes."},
        {"GIF87a with a wrong type",
         form,
         {{"picture", "old.gif", "text/plain", "GIF87a"}},
         200,
         "old.gif"},
        {"one too many", form, {fileOf(pngSample())}, 422, "An ad may have at most 2 pictures."},
        {"no session",
         noKey,
         {fileOf(pngSample())},
         400,
         "This posting is unknown, expired or already published."},
        {"unknown session",
         unknown,
         {fileOf(pngSample())},
         400,
         "This posting is unknown, expired or already published."},
    };
    for (const auto& row : rows) {
        const SiteResponse page = post("upload", row.form, row.files);
        EXPECT_EQ(page.status, row.status) << row.what;
        EXPECT_NE(page.html.find(row.message), std::string::npos) << row.what << page.html;
        // The accepted row is exempt because its answer is the images page, which carries the
        // upload and finish forms.
        if (row.status != 200) {
            EXPECT_TRUE(formsOf(page.html).empty()) << row.what;
        }
    }
    // The posting stayed open through them all, with its two pictures.
    ASSERT_EQ(post("publish", form).status, 200);
    EXPECT_NE(postLine().find(R"("pictures":[{"name":"front.jpg")"), std::string::npos);
    EXPECT_NE(postLine().find(R"({"name":"old.gif","size":6,)"), std::string::npos);
}

TEST_F(SitePictures, APictureAtTheLimitIsTakenOneByteMoreIsNot) {
    start({1000, 8});
    const FormFields form = atImages();
    // The refused upload goes first, so that the page after the accepted one can show that
    // over.jpg left no entry behind.
    EXPECT_EQ(post("upload", form, {{"picture", "over.jpg", "", jpegOfSize(1001)}}).status, 413);
    const SiteResponse page = post("upload", form, {{"picture", "at.jpg", "", jpegOfSize(1000)}});
    EXPECT_EQ(page.status, 200);
    // Sizes of a thousand and up are shown with a comma, which the small samples elsewhere don't
    // reach.
    EXPECT_NE(page.html.find("at.jpg</span> <span class=\"picture-size\">(1,000 bytes)"),
              std::string::npos);
    EXPECT_EQ(page.html.find("over.jpg"), std::string::npos);
}

TEST_F(SitePictures, UploadWaitsForTheVerificationWordAndTakesOnlyPosts) {
    start({}, VerificationPolicy::always());
    // Stops after the preview, so the posting is open but its word is still untyped when the
    // upload arrives.
    const FormFields form = openPosting();
    const SiteResponse early = post("upload", form, {fileOf(jpegSample())});
    EXPECT_EQ(early.status, 400);
    EXPECT_NE(early.html.find("The verification word was never typed in."), std::string::npos);
    // Calls handle directly because post fixes the method to POST. The 405 answer must also name
    // the method that is allowed.
    const SiteResponse get = site_->handle({"GET", kForm + "/upload", {}, {}, {}});
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.allow, "POST");
}

TEST_F(SitePictures, APostingWithoutPicturesPublishesAnEmptyList) {
    start({});
    // Goes from the images page straight to publish. The journal line must still hold the pictures
    // field, as an empty list, so its readers find the same fields with or without pictures.
    ASSERT_EQ(post("publish", atImages()).status, 200);
    EXPECT_NE(postLine().find(R"("pictures":[],"time":")"), std::string::npos) << postLine();
}
