// Today's pages walked with plain HTTP: form posts answered by 303s, and
// pictures sent to the upload address the way the page's script sends them.
#include "picture_samples.h"
#include "site.h"
#include "today_walk.h"

using namespace localsite_test;
using quillmoor::localsite::Journal;
using quillmoor::localsite::Site;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::SiteFlow;
using quillmoor::localsite::TodaySwitches;

class LocalSiteToday : public TodayWalk {};

TEST_F(LocalSiteToday, WholePostingWithPictures) {
    ASSERT_NO_FATAL_FAILURE(start(today()));
    const Ad ad;
    const Reply edit = toEditPage(ad);
    EXPECT_LT(
        edit.html.find("value=\"back\">back</button>"),
        edit.html.find(R"(<button type="submit" name="go" value="continue">continue</button>)"));
    for (const std::string word : {"new", "like new", "excellent", "good", "fair", "salvage"})
        EXPECT_NE(optionValue(edit.html, word), "") << word;

    pressContinue(ad.edit);
    ASSERT_EQ(step(), "geoverify");
    Reply images = pressContinue();
    ASSERT_EQ(step(), "editimage");
    for (const std::string_view part :
         {"type=\"file\"", " multiple ", "role=\"progressbar\"", "this posting has 0 images",
          "value=\"continue\" id=\"doneWithImages\">done with images</button>"})
        EXPECT_TRUE(contains(images.html, part)) << part;
    EXPECT_EQ(upload(images, jpegSample()).html, "this posting has 1 images");
    EXPECT_EQ(upload(images, pngSample()).html, "this posting has 2 images");
    EXPECT_TRUE(contains(exchange("GET", at_).html, "this posting has 2 images"));

    const Reply draft = pressContinue();
    ASSERT_EQ(step(), "preview");
    EXPECT_TRUE(contains(draft.html, "this is an unpublished draft"));
    EXPECT_LT(draft.html.find("edit post</button>"),
              draft.html.find(R"(value="publish">publish</button>)"));
    const Reply thanks = press({{"go", "publish"}});
    ASSERT_EQ(step(), "posted");
    EXPECT_EQ(cookie_, "posted_before=1");
    EXPECT_TRUE(contains(thanks.html, "thanks for posting"));
    const std::string address = origin_ + "/d/7000000001.html";
    EXPECT_TRUE(contains(thanks.html, ">" + address + "</a>")) << thanks.html;
    EXPECT_EQ(exchange("GET", "/d/7000000001.html").status, 200);
    EXPECT_EQ(exchange("GET", "/d/7000000002.html").status, 404);

    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0],
        R"({"event":"post","flow":"today","area":"Texas","subarea":"Austin","typeId":"fso",)"
        R"("type":"for sale by owner","categoryId":113,"category":"furniture - by owner",)"
        R"("fields":{"PostingTitle":"Oak table","price":"120","geographic_area":"Hyde Park",)"
        R"("postal":"78751","PostingBody":"Solid oak.\r\nSeats six.","FromEMail":"seller@example.com",)"
        R"("condition":"40","show_phone_ok":"1"},"map":"continue",)"
        R"("pictures":[{"name":"front.jpg","size":18,"sha256":")" +
            std::string(jpegSample().sha256) + R"("},{"name":"side.png","size":20,"sha256":")" +
            std::string(pngSample().sha256) + R"("}],"address":")" + address + R"(","time":"T"})");
}

TEST_F(LocalSiteToday, OnlySomeAreasAskForASubarea) {
    ASSERT_NO_FATAL_FAILURE(start(today()));
    struct Row {
        std::string area;
        std::string next;
    };
    for (const Row& row : {Row{"Texas", "subarea"}, Row{"New York", "subarea"},
                           Row{"Florida", "type"}, Row{"British Columbia", "type"}}) {
        const Reply area = open();
        const Reply next = pressContinue({{"n", optionValue(area.html, row.area)}});
        EXPECT_EQ(step(), row.next) << row.area;
        if (row.next == "subarea") {
            EXPECT_TRUE(contains(next.html, "choose the location that fits best:"));
        }
    }
    Ad florida;
    florida.area = "Florida";
    florida.subarea.clear();
    toEditPage(florida);
    publishFrom(florida);
    ASSERT_EQ(journalLines().size(), 1u);
    EXPECT_TRUE(contains(journalLines()[0], R"("area":"Florida","subarea":"",)"));
}

TEST_F(LocalSiteToday, CategoryRadiosShareOneBlockButHaveTheirOwnLabels) {
    ASSERT_NO_FATAL_FAILURE(start(today()));
    Reply page = open();
    page = pressContinue({{"n", optionValue(page.html, "Florida")}});
    page = pressContinue({{"id", radioValue(page.html, "for sale by owner")}});
    const std::string block = firstMatch(page.html, R"((<fieldset[\s\S]*</fieldset>))");
    for (const std::string label :
         {"furniture - by owner", "tools - by owner", "bicycles - by owner"}) {
        EXPECT_TRUE(contains(block, markupOf(label))) << label;
        EXPECT_NE(radioValue(page.html, label), "") << label;
    }
    EXPECT_NE(radioValue(page.html, "furniture - by owner"),
              radioValue(page.html, "tools - by owner"));
    // A type without categories here is refused with the site's words.
    open();
    pressContinue({{"n", "4"}});
    const Reply refused = pressContinue({{"id", "jo"}});
    EXPECT_EQ(step(), "type");
    EXPECT_TRUE(contains(refused.html, "<div class=\"error-list\">"));
}

TEST_F(LocalSiteToday, ReturningUserMayCopyTheLastChoices) {
    ASSERT_NO_FATAL_FAILURE(start(today()));
    const Ad ad;
    toEditPage(ad);
    publishFrom(ad);
    ASSERT_EQ(cookie_, "posted_before=1");

    const Reply copy = open();
    ASSERT_EQ(step(), "copyfromanother");
    EXPECT_TRUE(contains(copy.html, "Re-use selected data from your previous posting"));
    for (const std::string box : {"same_area", "same_loc", "same_category", "same_address"})
        EXPECT_TRUE(contains(copy.html, "name=\"" + box + "\" value=\"1\" checked>")) << box;
    EXPECT_TRUE(contains(copy.html, "<button type=\"submit\" name=\"brand_new_post\""));
    pressContinue();
    EXPECT_EQ(step(), "edit");
    publishFrom(ad);

    open();
    press({{"brand_new_post", "1"}});
    EXPECT_EQ(step(), "area");

    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(lines[1], R"("area":"Texas","subarea":"Austin","typeId":"fso",)"));
    EXPECT_TRUE(contains(lines[1], R"("category":"furniture - by owner",)"));

    cookie_.clear();
    open();
    EXPECT_EQ(step(), "area");
}

TEST_F(LocalSiteToday, ReturningSwitchAsksEverySession) {
    TodaySwitches switches;
    switches.returning = true;
    ASSERT_NO_FATAL_FAILURE(start(today(switches)));
    open();
    EXPECT_EQ(step(), "copyfromanother");
    // Nothing published yet: nothing to copy, so the area comes first.
    pressContinue();
    EXPECT_EQ(step(), "area");
}

TEST_F(LocalSiteToday, MapAsksWhenThePostalCodeLiesOutsideTheArea) {
    TodaySwitches switches;
    switches.outsideArea = {"10001"};
    ASSERT_NO_FATAL_FAILURE(start(today(switches)));
    struct Row {
        std::string postal;
        Typed answer;
        std::string recorded;
    };
    const Row rows[] = {
        {"78751", {{"go", "continue"}}, "continue"},
        {"10001", {{"keep_old_area", "1"}}, "keep_old_area"},
        {" 10001 ", {{"area_change_ok", "1"}}, "area_change_ok"},
    };
    for (const Row& row : rows) {
        Ad ad;
        ad.edit[3].second = row.postal;
        toEditPage(ad);
        const Reply map = pressContinue(ad.edit);
        ASSERT_EQ(step(), "geoverify");
        const bool asks = row.recorded != "continue";
        EXPECT_EQ(contains(map.html, "<button type=\"submit\" name=\"keep_old_area\""), asks);
        EXPECT_EQ(contains(map.html, "<button type=\"submit\" name=\"area_change_ok\""), asks);
        EXPECT_EQ(contains(map.html, "value=\"continue\" hidden>continue</button>"), asks);
        if (asks) {
            // The hidden continue does not answer the question.
            const Reply again = pressContinue();
            EXPECT_EQ(again.status, 200);
            EXPECT_EQ(step(), "geoverify");
            EXPECT_TRUE(contains(again.html, "<div class=\"error-list\">"));
        }
        press(row.answer);
        EXPECT_EQ(step(), "editimage") << row.postal;
        pressContinue();
        press({{"go", "publish"}});
    }
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), std::size(rows));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(contains(lines[i], "\"map\":\"" + rows[i].recorded + "\"")) << lines[i];
}

TEST_F(LocalSiteToday, RefusedFormComesBackWithTheSitesWords) {
    struct Row {
        std::vector<std::string> refuse;
        std::size_t field; // of Ad::edit
        std::string value;
        std::vector<std::string> errors;
    };
    const Row rows[] = {
        {{}, 3, "", {"Please supply a value for the 'postal code' field"}},
        {{}, 0, "  ", {"Please supply a value for the 'posting title' field"}},
        {{}, 5, "seller", {"Please enter a valid email address for the 'email' field"}},
        {{"price"}, 1, "120", {"Please supply a value for the 'price' field"}},
        {{"postal", "FromEMail"},
         4,
         "",
         {"Please supply a value for the 'postal code' field",
          "Please supply a value for the 'description' field",
          "Please supply a value for the 'email' field"}},
    };
    for (const Row& row : rows) {
        TodaySwitches switches;
        switches.refusedFields = row.refuse;
        ASSERT_NO_FATAL_FAILURE(start(today(switches)));
        Ad ad;
        ad.edit[row.field].second = row.value;
        toEditPage(ad);
        const Reply refused = pressContinue(ad.edit);
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(step(), "edit");
        std::string list = "<div class=\"error-list\">\n<ul>\n";
        for (const auto& error : row.errors)
            list += "<li>" + markupOf(error) + "</li>\n";
        EXPECT_TRUE(contains(refused.html, list + "</ul>\n</div>\n")) << refused.html;
        // The form keeps what was typed.
        EXPECT_TRUE(contains(refused.html, "value=\"Hyde Park\"") || row.field == 2);
        EXPECT_TRUE(journalLines().empty());
        TearDown();
        at_.clear();
        cookie_.clear();
    }
}

TEST_F(LocalSiteToday, MailConfirmationHoldsThePosting) {
    TodaySwitches switches;
    switches.mailConfirm = true;
    ASSERT_NO_FATAL_FAILURE(start(today(switches)));
    const Ad ad;
    toEditPage(ad);
    const Reply page = publishFrom(ad);
    EXPECT_EQ(step(), "mailoop");
    EXPECT_TRUE(contains(page.html, "check your email for a link to publish"));
    EXPECT_TRUE(cookie_.empty());
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(R"({"event":"awaiting","flow":"today",)")) << lines[0];
    EXPECT_TRUE(contains(lines[0], R"("address":"",)"));
}

TEST_F(LocalSiteToday, PostLimitEndsPublishing) {
    TodaySwitches switches;
    switches.postLimit = 1;
    ASSERT_NO_FATAL_FAILURE(start(today(switches)));
    const Ad ad;
    toEditPage(ad);
    publishFrom(ad);
    EXPECT_EQ(step(), "posted");
    toEditPage(ad);
    const Reply page = publishFrom(ad);
    EXPECT_EQ(step(), "postcount");
    EXPECT_TRUE(contains(page.html, "you are posting too rapidly"));
    EXPECT_EQ(journalLines().size(), 1u);
    // The ended posting stays ended.
    EXPECT_EQ(press({{"go", "publish"}}).html, page.html);
    EXPECT_EQ(journalLines().size(), 1u);
}

// Another rendering of the same pages: no heading, no element of its own for
// the posting's address.
TEST_F(LocalSiteToday, PlainOutcomePagesHoldTheirWordsInParagraphsAndTheAddressAsALink) {
    TodaySwitches switches;
    switches.plainOutcomes = true;
    switches.postLimit = 1;
    ASSERT_NO_FATAL_FAILURE(start(today(switches)));
    const Ad ad;
    toEditPage(ad);
    const Reply thanks = publishFrom(ad);
    EXPECT_EQ(step(), "posted");
    EXPECT_TRUE(
        contains(thanks.html, "<p>thanks for posting! Your posting \"Oak table\" is live.</p>"))
        << thanks.html;
    EXPECT_TRUE(contains(thanks.html,
                         "<a href=\"" + origin_ + "/d/7000000001.html\">view your posting</a>"))
        << thanks.html;
    toEditPage(ad);
    const Reply limit = publishFrom(ad);
    EXPECT_EQ(step(), "postcount");
    EXPECT_TRUE(contains(limit.html, "<p>you are posting too rapidly.</p>")) << limit.html;
    for (const Reply* page : {&thanks, &limit}) {
        EXPECT_FALSE(contains(page->html, "<h1>")) << page->html;
        EXPECT_FALSE(contains(page->html, "posting-address")) << page->html;
    }
}

TEST_F(LocalSiteToday, OutOfOrderAndBadRequestsLoseNothing) {
    ASSERT_NO_FATAL_FAILURE(start(today()));
    open();
    const std::string area = at_;
    const std::string key = at_.substr(0, at_.find('?'));
    struct Row {
        std::string method;
        std::string path;
        int status;
    };
    const Row rows[] = {
        {"GET", key + "?s=edit", 303},
        {"GET", key, 303},
        {"GET", key + "?s=nothing", 303},
        {"POST", key + "?s=preview", 303},
        {"GET", "/k/0123456789abcdef0123456789abcdef?s=area", 400},
        {"GET", key + "/upload", 405},
        {"POST", "/post", 405},
        {"POST", "/", 405},
        {"GET", "/d/7000000000.html", 404},
        {"GET", "/d/07000000001.html", 404},
        {"GET", "/d/7000000001", 404},
        {"GET", "/d/1.html", 404},
    };
    for (const Row& row : rows) {
        const Reply reply = exchange(row.method, row.path, "go=publish");
        EXPECT_EQ(reply.status, row.status) << row.method << " " << row.path;
        if (row.status == 303) {
            EXPECT_EQ(reply.location, origin_ + area) << row.path;
        }
    }
    // Nothing chosen keeps the page, with the site's words.
    const Reply again = pressContinue();
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(contains(again.html, "Please choose an area."));

    // Pictures only at the images page, and only pictures.
    httplib::MultipartFormDataItems notes = {{"picture", "plain text", "notes.txt", "text/plain"}};
    EXPECT_EQ(client().Post(key + "/upload", notes)->status, 409);
    toEditPage(Ad{});
    pressContinue(Ad{}.edit);
    const Reply images = pressContinue();
    ASSERT_EQ(step(), "editimage");
    const auto refused =
        client().Post(pathOf(firstMatch(images.html, "data-upload=\"([^\"]+)\"")), notes);
    EXPECT_EQ(refused->status, 415);
    EXPECT_EQ(refused->body, "The file \"notes.txt\" is not a JPEG, PNG or GIF picture.");
    EXPECT_TRUE(contains(exchange("GET", at_).html, "this posting has 0 images"));
}

TEST_F(LocalSiteToday, ClassicStaysTheDefaultAndTodayKeepsTheOtherPages) {
    Journal journal;
    Site classic({}, journal);
    Site todays(today(), journal);
    const auto html = [](Site& site, const std::string& path) {
        return site.handle({"GET", path, {}, {}}).html;
    };
    EXPECT_FALSE(contains(html(classic, "/"), "create a posting"));
    EXPECT_TRUE(contains(html(classic, "/"), ">Texas</a>"));
    EXPECT_TRUE(contains(html(todays, "/"), ">create a posting</a>"));
    EXPECT_EQ(classic.handle({"GET", "/post", {}, {}}).status, 404);
    EXPECT_EQ(classic.handle({"GET", "/k/x", {}, {}}).status, 404);
    for (const std::string path : {"/texas", "/help", "/about", "/texas/austin/post"})
        EXPECT_EQ(html(todays, path), html(classic, path)) << path;
}

TEST_F(LocalSiteToday, FaultSwitchesNameTodaysSteps) {
    SiteConfig config = today();
    config.faults.stalledPaths = {"s=area"};
    config.faults.alertLoopPaths = {"s=type"};
    config.faults.omittedLinks = {"create a posting"};
    Journal journal;
    Site site(config, journal);
    EXPECT_FALSE(contains(site.handle({"GET", "/", {}, {}}).html, "create a posting"));
    const auto opened = site.handle({"GET", "/post", {}, {}});
    ASSERT_EQ(opened.status, 303);
    const std::string key = opened.location.substr(opened.location.find("/k/"), 35);
    const auto area = site.handle({"GET", key, {{"s", "area"}}, {}});
    ASSERT_TRUE(area.stallAfter);
    EXPECT_EQ(area.html.substr(0, *area.stallAfter).size(), area.html.find("<body>") + 6);
    const auto chosen =
        site.handle({"POST", key, {{"s", "area"}}, {{"n", "4"}, {"go", "continue"}}});
    EXPECT_EQ(chosen.status, 303);
    EXPECT_FALSE(chosen.stallAfter);
    const auto type = site.handle({"GET", key, {{"s", "type"}}, {}});
    EXPECT_TRUE(contains(type.html, "<script>for(;;)alert(\"x\")</script>\n</body>"));
    EXPECT_FALSE(type.stallAfter);
}
