// Pictures posted the way a browser posts them: multipart bodies over HTTP.
#include "picture_samples.h"
#include "site_fixture.h"

using namespace localsite_test;
using quillmoor::localsite::PictureLimits;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::SiteServer;
using quillmoor::localsite::VerificationPolicy;

namespace {

// Leads straight to the ad form without walking the links. The last two parts are what slugOf
// makes of "for sale / wanted" and "tools".
const std::string kForm = "/texas/austin/post/for-sale-wanted/tools";

// No verification word is asked for, so the preview's button leads directly to the images page.
SiteConfig withPictures(PictureLimits limits) {
    return SiteConfig{VerificationPolicy::never(), false, {}, limits};
}

} // namespace

class LocalSiteUpload : public LocalSite {
protected:
    // The checks are EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in
    // functions that return void.
    Page imagesPage() {
        const Page form = get(kForm);
        EXPECT_EQ(form.status, 200);
        const Page preview = submit(form, "previewForm",
                                    {{"PostingTitle", "Drill"},
                                     {"PostingBody", "Works."},
                                     {"FromEMail", "me@example.com"}});
        const Page images = submit(preview, "finishForm");
        EXPECT_EQ(images.status, 200);
        return images;
    }

    // Chooses the file in the page's first file input and presses that form's
    // button, sending what a browser sends.
    Page upload(const Page& from, const std::string& name, const std::string& type,
                const std::string& bytes) const {
        // Only the first form with a file input is sent, with all its controls; those other than
        // the file keep the values the page gave them. The type is compared in upper case because
        // HTML ignores its case.
        for (const auto& form : formsOf(from.html)) {
            const auto isFile = [](const Control& c) { return upper(c.type) == "FILE"; };
            if (std::none_of(form.controls.begin(), form.controls.end(), isFile))
                continue;
            httplib::MultipartFormDataItems items;
            for (const auto& c : form.controls)
                items.push_back(isFile(c) ? httplib::MultipartFormData{c.name, bytes, name, type}
                                          : httplib::MultipartFormData{c.name, c.value, {}, {}});
            auto result = client().Post(pathOf(form.action), items);
            // A request that got no answer becomes status 0, so the caller's status check fails
            // instead of a null result being read.
            if (!result)
                return {0, form.action, {}, {}};
            return {result->status, form.action, result->body, {}};
        }
        ADD_FAILURE() << "no file input on " << from.url;
        return {};
    }
};

TEST_F(LocalSiteUpload, TakesEachKindListsItAndJournalsItsDigest) {
    ASSERT_NO_FATAL_FAILURE(start());
    Page page = imagesPage();
    for (const PictureSample& sample : pictureSamples()) {
        // Each upload after the first starts from the page the last one returned, and the new page
        // must show the picture's name and byte count.
        page = upload(page, sample.name, sample.type, sample.bytes);
        ASSERT_EQ(page.status, 200) << sample.name << page.html;
        EXPECT_NE(page.html.find(sample.name + "</span> <span class=\"picture-size\">(" +
                                 std::to_string(sample.bytes.size()) + " bytes)"),
                  std::string::npos);
    }
    ASSERT_EQ(submit(page, "finishForm").status, 200);
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    // Ask and GeographicArea were never typed and are journaled as empty strings. Pictures appear
    // in the order they were uploaded, each with its byte count and digest.
    const std::string pictures =
        R"("fields":{"PostingTitle":"Drill","Ask":"","GeographicArea":"","PostingBody":"Works.","FromEMail":"me@example.com"},)"
        R"("pictures":[{"name":"front.jpg","size":18,"sha256":")" +
        std::string(jpegSample().sha256) + R"("},{"name":"side.png","size":20,"sha256":")" +
        std::string(pngSample().sha256) + R"("},{"name":"back.gif","size":15,"sha256":")" +
        std::string(pictureSamples()[2].sha256) + R"("}],"time":"T"})";
    EXPECT_TRUE(lines[0].ends_with(pictures)) << lines[0];
}

TEST_F(LocalSiteUpload, RefusedPicturesGetTheSitesPageWithNoForm) {
    ASSERT_NO_FATAL_FAILURE(start(withPictures({1000, 1})));
    const Page page = imagesPage();
    struct Row {
        std::string name;
        std::string bytes;
        int status;
        std::string message;
    };
    // Every row is sent as image/jpeg, yet the text file gets 415, so the declared type is not
    // what decides. 1,001 bytes is one past the limit; the upload of exactly 1,000 below is
    // accepted.
    const Row rows[] = {
        {"", "", 400, "No picture was chosen."},
        {"notes.txt", "plain text", 415,
         "The file \"notes.txt\" is not a JPEG, PNG or GIF picture."},
        {"big.jpg", jpegOfSize(1001), 413,
         "The picture \"big.jpg\" is 1,001 bytes; a picture may be at most 1,000 bytes."},
    };
    for (const auto& row : rows) {
        const Page refused = upload(page, row.name, "image/jpeg", row.bytes);
        EXPECT_EQ(refused.status, row.status) << row.name;
        EXPECT_NE(refused.html.find(row.message), std::string::npos) << refused.html;
        EXPECT_TRUE(formsOf(refused.html).empty()) << row.name;
    }
    // This ad may hold one picture and three uploads were refused before, so a refusal must not
    // use up the place.
    EXPECT_EQ(upload(page, "at.jpg", "image/jpeg", jpegOfSize(1000)).status, 200);
    // Sent from the same earlier page, not from the one returned for at.jpg, yet still refused:
    // the count does not depend on which page the form came from.
    const Page second = upload(page, "two.jpg", "image/jpeg", jpegSample().bytes);
    EXPECT_EQ(second.status, 422);
    EXPECT_NE(second.html.find("An ad may have at most 1 picture."), std::string::npos);
    EXPECT_TRUE(formsOf(second.html).empty());
}

// With the server's own connection limits, a picture at the default limit
// gets through with its form, and a body past that is refused.
TEST_F(LocalSiteUpload, BodyBoundFollowsThePictureLimit) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Page page = imagesPage();
    const std::size_t limit = PictureLimits{}.maxBytes;
    const Page atLimit = upload(page, "full.jpg", "image/jpeg", jpegOfSize(limit));
    EXPECT_EQ(atLimit.status, 200);
    EXPECT_NE(atLimit.html.find("full.jpg</span> <span class=\"picture-size\">(4,194,304 bytes)"),
              std::string::npos);
    // The picture alone is one byte longer than both limits added together, so the request is over
    // the bound whatever the multipart framing adds.
    const Page over =
        upload(page, "huge.jpg", "image/jpeg", jpegOfSize(limit + SiteServer::kMaxBody + 1));
    EXPECT_EQ(over.status, 413);
    EXPECT_TRUE(formsOf(over.html).empty());
    // Fields alone stay bound as a form is.
    const Page fields = upload(page, "", "", std::string(SiteServer::kMaxBody + 1, 'x'));
    EXPECT_EQ(fields.status, 413);
}
