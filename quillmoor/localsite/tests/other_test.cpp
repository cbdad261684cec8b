// The other site's pages walked with plain HTTP: every step at its own
// address, form posts answered by 303s, photos sent one a visit.
#include "picture_samples.h"
#include "session_walk.h"
#include "site.h"
#include "site_fixture.h"

using namespace localsite_test;
using quillmoor::localsite::Journal;
using quillmoor::localsite::Site;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::SiteFlow;

namespace {

SiteConfig other() {
    SiteConfig config;
    config.flow = SiteFlow::Other;
    return config;
}

// A radio's value by the label beside it, which names it by id.
std::string radioValue(const std::string& html, const std::string& label) {
    const std::string id = firstMatch(html, "<label for=\"([^\"]+)\">" + markupOf(label) + "<");
    return id.empty() ? std::string{}
                      : firstMatch(html, "<input type=\"radio\" name=\"kind\" id=\"" + id +
                                             "\" value=\"([^\"]+)\">");
}

// The data the where page's script fills the towns from, for one region.
std::string townsOf(const std::string& html, const std::string& regionValue) {
    const std::string data =
        firstMatch(html, R"re(<script type="application/json" id="town-list">([^<]*)</script>)re");
    return firstMatch(data, "\"" + regionValue + R"re(":\[([^\]]*)\])re");
}

// A town's option value as the script will write it.
std::string townValue(const std::string& html, const std::string& region, const std::string& town) {
    return firstMatch(townsOf(html, optionValue(html, region)),
                      R"re(\{"value":"([^"]+)","name":")re" + town + "\"\\}");
}

// A row of the program's sheet, as the other site asks for it.
struct Ad {
    std::string region = "Texas";
    std::string town = "Austin";
    std::string kind = "furniture";
    Typed details = {{"headline", "Oak table"},
                     {"amount", "120"},
                     {"zip", "78751"},
                     {"reply_to", "seller@example.com"},
                     {"description", "Solid oak.\nSeats six."},
                     {"negotiable", "yes"}};
};

// Ad::details as the journal records them.
constexpr std::string_view kJournalFields =
    R"("fields":{"headline":"Oak table","amount":"120","zip":"78751",)"
    R"("reply_to":"seller@example.com","description":"Solid oak.\r\nSeats six.",)"
    R"("negotiable":"yes"})";

} // namespace

class LocalSiteOther : public SessionWalk {
protected:
    // The home page's link, as a person follows it.
    Reply open() {
        const Reply home = exchange("GET", "/");
        EXPECT_TRUE(contains(home.html, "<h1>neighbourhood board</h1>")) << home.html;
        const auto link = firstLinkContaining(home.html, "place an ad");
        EXPECT_TRUE(link) << home.html;
        return follow303(exchange("GET", link ? pathOf(link->href) : "/place"));
    }

    // Sends one photo through the page's upload form; a 303 is followed.
    Reply upload(const Reply& photosPage, const PictureSample& photo) {
        const auto forms = formsOf(photosPage.html);
        const auto form = std::find_if(forms.begin(), forms.end(), [](const Form& f) {
            return std::any_of(f.controls.begin(), f.controls.end(),
                               [](const Control& c) { return c.type == "file"; });
        });
        if (form == forms.end()) {
            ADD_FAILURE() << "no upload form on " << at_;
            return {};
        }
        EXPECT_EQ(pathOf(form->action), at_);
        httplib::MultipartFormDataItems items = {{"photo", photo.bytes, photo.name, photo.type}};
        auto result = client().Post(pathOf(form->action), items);
        if (!result)
            return {};
        const Reply reply{result->status, result->get_header_value("Location"), {}, result->body};
        return reply.status == 303 ? follow303(reply) : reply;
    }

    std::string step() const { return at_.substr(at_.rfind('/') + 1); }
    std::string sessionPath() const { return at_.substr(0, at_.rfind('/')); }

    // Home to the details page, by the texts a flow names.
    Reply toDetails(const Ad& ad) {
        const Reply where = open();
        EXPECT_EQ(step(), "where");
        const Reply kind = press({{"region", optionValue(where.html, ad.region)},
                                  {"town", townValue(where.html, ad.region, ad.town)}});
        EXPECT_EQ(step(), "kind");
        const Reply details = press({{"kind", radioValue(kind.html, ad.kind)}});
        EXPECT_EQ(step(), "details");
        return details;
    }

    // Details to the done page, without photos.
    Reply publishFrom(const Ad& ad) {
        const Reply photos = press(ad.details);
        EXPECT_EQ(step(), "photos");
        follow(photos, "done with photos");
        return press({{"publish", "Publish my ad"}});
    }

    Reply follow(const Reply& page, std::string_view text) {
        const auto link = firstLinkContaining(page.html, text);
        if (!link) {
            ADD_FAILURE() << "no link containing '" << text << "' on " << at_;
            return {};
        }
        at_ = pathOf(link->href);
        return exchange("GET", at_);
    }
};

TEST_F(LocalSiteOther, WholeAdFromHomeToDone) {
    ASSERT_NO_FATAL_FAILURE(start(other()));
    const Ad ad;
    const Reply where = open();
    EXPECT_TRUE(std::regex_match(at_, std::regex("/place/[0-9a-f]{32}/where"))) << at_;
    EXPECT_TRUE(contains(where.html, "<h1>where is the item?</h1>"));
    EXPECT_TRUE(contains(where.html, R"(<input type="submit" value="Next">)"));
    const Reply kind = press({{"region", optionValue(where.html, ad.region)},
                              {"town", townValue(where.html, ad.region, ad.town)}});
    ASSERT_EQ(step(), "kind");
    EXPECT_TRUE(contains(kind.html, "<h1>what are you offering?</h1>"));
    for (const std::string label : {"furniture", "bicycles", "tools", "baby & kid stuff"})
        EXPECT_NE(radioValue(kind.html, label), "") << label;
    const Reply details = press({{"kind", radioValue(kind.html, ad.kind)}});
    ASSERT_EQ(step(), "details");
    EXPECT_TRUE(contains(details.html, "<h1>describe it</h1>"));
    for (const std::string_view part :
         {R"(<textarea name="description")",
          R"(<input type="checkbox" name="negotiable" id="negotiable" value="yes"> )"
          R"(<label for="negotiable">price is negotiable</label>)",
          R"(<input type="submit" value="Continue">)"})
        EXPECT_TRUE(contains(details.html, part)) << part;

    // Refused once: the same page, with the problems and everything typed.
    Typed wrong = ad.details;
    wrong[2].second = "";
    wrong[3].second = "seller";
    const Reply refused = press(wrong);
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(step(), "details");
    EXPECT_TRUE(contains(refused.html,
                         "</h1>\n<div class=\"errors\"><p>Please give a zip code.</p><p>The reply "
                         "address should look like name@example.com.</p></div>\n<form "))
        << refused.html;
    EXPECT_TRUE(contains(refused.html, R"(value="yes" checked>)"));
    const auto forms = formsOf(refused.html);
    ASSERT_FALSE(forms.empty());
    for (const auto& [name, value] : Typed{{"headline", "Oak table"},
                                           {"amount", "120"},
                                           {"zip", ""},
                                           {"reply_to", "seller"},
                                           {"description", "Solid oak.\r\nSeats six."}}) {
        const auto& controls = forms.front().controls;
        const auto control = std::find_if(controls.begin(), controls.end(),
                                          [&](const Control& c) { return c.name == name; });
        ASSERT_NE(control, controls.end()) << name;
        EXPECT_EQ(control->value, value) << name;
    }

    Reply photos = press(ad.details);
    ASSERT_EQ(step(), "photos");
    EXPECT_TRUE(contains(photos.html, "<h1>add photos</h1>"));
    EXPECT_TRUE(
        contains(photos.html, "<form method=\"post\" enctype=\"multipart/form-data\" action=\"" +
                                  origin_ + at_ +
                                  "\">\n<input type=\"file\" name=\"photo\" accept=\"image/*\"> "
                                  "<input type=\"submit\" value=\"Upload photo\"></form>"))
        << photos.html;
    photos = upload(photos, jpegSample());
    EXPECT_EQ(step(), "photos");
    photos = upload(photos, pngSample());
    EXPECT_EQ(step(), "photos");
    EXPECT_TRUE(contains(photos.html, "<li>front.jpg</li>\n<li>side.png</li>")) << photos.html;

    const Reply review = follow(photos, "done with photos");
    EXPECT_EQ(review.status, 200);
    ASSERT_EQ(step(), "review");
    for (const std::string_view part :
         {"<h1>check your ad</h1>", "Oak table", "Texas &gt; Austin", "<dd>furniture</dd>",
          "Solid oak.\r\nSeats six.", "<dt>negotiable</dt><dd>yes</dd>",
          "<dt>photos</dt><dd>2</dd>",
          R"(<input type="submit" name="publish" value="Publish my ad">)"})
        EXPECT_TRUE(contains(review.html, part)) << part;

    const Reply done = press({{"publish", "Publish my ad"}});
    ASSERT_EQ(step(), "done");
    const std::string address = origin_ + "/ads/7100000001";
    EXPECT_TRUE(contains(done.html, "<h1>your ad is live</h1>"));
    EXPECT_TRUE(
        contains(done.html, "<p>Find it at <a href=\"" + address + "\">" + address + "</a></p>"))
        << done.html;

    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"event":"post","flow":"other","region":"Texas","town":"Austin",)"
                        R"("kind":"furniture",)" +
                            std::string(kJournalFields) +
                            R"(,"pictures":[{"name":"front.jpg","size":18,"sha256":")" +
                            std::string(jpegSample().sha256) +
                            R"("},{"name":"side.png","size":20,"sha256":")" +
                            std::string(pngSample().sha256) + R"("}],"address":")" + address +
                            R"(","time":"T"})");
}

TEST_F(LocalSiteOther, TownsWaitForThePagesScript) {
    ASSERT_NO_FATAL_FAILURE(start(other()));
    const Reply where = open();
    EXPECT_TRUE(contains(where.html, "<select name=\"region\" id=\"region\">\n<option "
                                     "value=\"\">pick a region</option>\n<option "
                                     "value=\"1\">Texas</option>\n"));
    EXPECT_TRUE(contains(where.html, "<select name=\"town\" id=\"town\">\n<option "
                                     "value=\"\">pick a region first</option>\n</select>"))
        << where.html;
    EXPECT_TRUE(contains(where.html, "region.addEventListener(\"change\", later);"));
    EXPECT_TRUE(contains(where.html, "setTimeout(fill, 250)"));
    struct Row {
        std::string region;
        std::vector<std::string> towns;
    };
    const Row rows[] = {
        {"Texas", {"Austin", "Dallas", "Houston", "San Antonio", "El Paso"}},
        {"New York", {"Albany", "Buffalo", "New York City", "Rochester"}},
        {"British Columbia", {"Kelowna", "Vancouver", "Victoria"}},
    };
    for (const Row& row : rows) {
        const std::string value = optionValue(where.html, row.region);
        ASSERT_NE(value, "") << row.region;
        std::string expected;
        for (std::size_t i = 0; i < row.towns.size(); ++i)
            expected += (i > 0 ? "," : "") + std::string(R"({"value":")") + std::to_string(i + 1) +
                        R"(","name":")" + row.towns[i] + "\"}";
        EXPECT_EQ(townsOf(where.html, value), expected) << row.region;
        // Nowhere but in the data: the select has no option of its own yet.
        EXPECT_EQ(optionValue(where.html, row.towns[0]), "") << row.towns[0];
    }

    // A region kept through a refusal; its towns still come by script.
    const Reply refused = press({{"region", optionValue(where.html, "Florida")}, {"town", ""}});
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(step(), "where");
    EXPECT_TRUE(contains(refused.html, "<option value=\"4\" selected>Florida</option>"));
    EXPECT_TRUE(contains(refused.html, "<select name=\"town\" id=\"town\">\n<option "
                                       "value=\"\">pick a region first</option>\n</select>"));
    EXPECT_TRUE(contains(refused.html, "if (region.value) later();"));
}

TEST_F(LocalSiteOther, RefusedFormsStayOnTheirStepWithTheSitesWords) {
    ASSERT_NO_FATAL_FAILURE(start(other()));
    struct Row {
        std::string step;
        Typed sent;
        std::vector<std::string> errors;
    };
    const Row rows[] = {
        {"where", {}, {"Please pick a region."}},
        {"where", {{"region", "7"}, {"town", "1"}}, {"Please pick a region."}},
        {"where", {{"region", "1"}}, {"Please pick a town in Texas."}},
        {"where", {{"region", "6"}, {"town", "4"}}, {"Please pick a town in British Columbia."}},
        {"where", {{"region", "1"}, {"town", "01"}}, {"Please pick a town in Texas."}},
        {"kind", {}, {"Please choose what you are offering."}},
        {"kind", {{"kind", "0"}}, {"Please choose what you are offering."}},
        {"kind", {{"kind", "25"}}, {"Please choose what you are offering."}},
        {"details", {{"headline", "  "}}, {"Please give a headline."}},
        {"details", {{"reply_to", ""}}, {"Please give an email address for replies."}},
        {"details", {{"description", "\n"}}, {"Please describe the item."}},
        {"details",
         {{"reply_to", "seller@"}},
         {"The reply address should look like "
          "name@example.com."}},
        {"details",
         {{"headline", ""}, {"zip", ""}, {"reply_to", ""}, {"description", ""}},
         {"Please give a headline.", "Please give a zip code.",
          "Please give an email address for replies.", "Please describe the item."}},
    };
    for (const Row& row : rows) {
        const Ad ad;
        Typed sent = row.sent;
        if (row.step == "details") {
            toDetails(ad);
            sent = ad.details;
            for (const auto& [name, value] : row.sent)
                for (auto& field : sent)
                    if (field.first == name)
                        field.second = value;
        } else {
            open();
            if (row.step == "kind")
                press({{"region", "1"}, {"town", "1"}});
        }
        ASSERT_EQ(step(), row.step);
        const Reply refused = press(sent);
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(step(), row.step);
        std::string errors = "<div class=\"errors\">";
        for (const auto& error : row.errors)
            errors += "<p>" + markupOf(error) + "</p>";
        EXPECT_TRUE(contains(refused.html, errors + "</div>\n")) << refused.html;
    }
    // The price and the box may stay empty.
    Ad ad;
    ad.details = {{"headline", "Oak table"},
                  {"amount", ""},
                  {"zip", "78751"},
                  {"reply_to", "seller@example.com"},
                  {"description", "Solid oak."}};
    toDetails(ad);
    publishFrom(ad);
    ASSERT_EQ(step(), "done");
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(contains(lines[0], R"("fields":{"headline":"Oak table","amount":"","zip":"78751",)"
                                   R"("reply_to":"seller@example.com","description":"Solid oak."},)"
                                   R"("pictures":[],)"))
        << lines[0];
}

TEST_F(LocalSiteOther, RefusedPhotosShowWhyAndKeepThePhotosPage) {
    struct Row {
        std::size_t maxCount;
        std::size_t maxBytes;
        PictureSample second;
        std::string error;
    };
    const Row rows[] = {
        {8,
         4096,
         {"notes.txt", "text/plain", "plain text", {}},
         "The file \"notes.txt\" is not a JPEG, PNG or GIF picture."},
        {1, 4096, pngSample(), "An ad may have at most 1 picture."},
        {8, 19, pngSample(),
         "The picture \"side.png\" is 20 bytes; a picture may be at most 19 "
         "bytes."},
    };
    for (const Row& row : rows) {
        SiteConfig config = other();
        config.pictures.maxCount = row.maxCount;
        config.pictures.maxBytes = row.maxBytes;
        ASSERT_NO_FATAL_FAILURE(start(config));
        const Ad ad;
        toDetails(ad);
        Reply photos = upload(press(ad.details), jpegSample());
        ASSERT_EQ(step(), "photos");
        const Reply refused = upload(photos, row.second);
        EXPECT_EQ(refused.status, 200);
        EXPECT_EQ(step(), "photos");
        EXPECT_TRUE(contains(refused.html, "<h1>add photos</h1>\n<div class=\"errors\"><p>" +
                                               row.error + "</p></div>\n"))
            << refused.html;
        EXPECT_TRUE(contains(refused.html, "<ul class=\"photos\">\n<li>front.jpg</li>\n</ul>"));
        TearDown();
        at_.clear();
    }
    // A send without a file, as a browser sends an empty file input.
    ASSERT_NO_FATAL_FAILURE(start(other()));
    toDetails(Ad{});
    press(Ad{}.details);
    httplib::MultipartFormDataItems empty = {{"photo", "", "", "application/octet-stream"}};
    const auto nothing = client().Post(at_, empty);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->status, 200);
    EXPECT_TRUE(contains(nothing->body, "<p>No photo was chosen. Choose a JPEG, PNG or GIF file, "
                                        "then press \"Upload photo\".</p>"));
    EXPECT_TRUE(contains(nothing->body, "<ul class=\"photos\">\n</ul>"));
}

TEST_F(LocalSiteOther, OutOfOrderAndBadRequestsLoseNothing) {
    ASSERT_NO_FATAL_FAILURE(start(other()));
    open();
    const std::string session = sessionPath();
    press({{"region", "1"}, {"town", "1"}});
    ASSERT_EQ(step(), "kind");
    const std::string kind = at_;
    struct Row {
        std::string method;
        std::string path;
        int status;
    };
    const Row rows[] = {
        {"GET", session + "/where", 303},
        {"POST", session + "/where", 303}, // a page left behind changes nothing
        {"GET", session + "/review", 303},
        {"POST", session + "/review", 303},
        {"GET", session + "/done", 303},
        {"GET", session, 303},
        {"GET", session + "/nothing", 303},
        {"GET", session + "/kind/more", 404},
        {"GET", "/place/0123456789abcdef0123456789abcdef/where", 400},
        {"POST", "/place/0123456789abcdef0123456789abcdef/kind", 400},
        {"POST", "/place", 405},
        {"POST", "/", 405},
        {"POST", "/ads/7100000001", 405},
        {"GET", "/ads/7100000000", 404},
        {"GET", "/ads/7100000001", 404},
        {"GET", "/ads/07100000001", 404},
        {"GET", "/ads/7100000001.html", 404},
        {"GET", "/ads/", 404},
        {"GET", "/d/7000000001.html", 404},
        {"GET", "/k/0123456789abcdef0123456789abcdef?s=area", 404},
    };
    for (const Row& row : rows) {
        const Reply reply = exchange(row.method, row.path, "region=2&town=1&publish=Publish+my+ad");
        EXPECT_EQ(reply.status, row.status) << row.method << " " << row.path;
        if (row.status == 303) {
            EXPECT_EQ(reply.location, origin_ + kind) << row.path;
        }
        if (row.status == 400) {
            EXPECT_TRUE(contains(reply.html, "This posting is unknown or expired."));
        }
    }
    // The photos page's link goes on only from the photos page.
    const Ad ad;
    press({{"kind", radioValue(exchange("GET", kind).html, ad.kind)}});
    EXPECT_EQ(exchange("GET", session + "/review").location, origin_ + session + "/details");
    press(ad.details);
    ASSERT_EQ(step(), "photos");
    EXPECT_EQ(exchange("POST", session + "/review", "publish=1").location,
              origin_ + session + "/photos");
    EXPECT_TRUE(journalLines().empty());

    // An ended ad stays on its end page, published once.
    follow(exchange("GET", at_), "done with photos");
    press({{"publish", "Publish my ad"}});
    ASSERT_EQ(step(), "done");
    for (const std::string to : {"/where", "/photos", "/review"})
        EXPECT_EQ(exchange("GET", session + to).location, origin_ + session + "/done") << to;
    const Reply again = exchange("POST", session + "/done", "publish=1");
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(contains(again.html, "<h1>your ad is live</h1>"));
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(contains(lines[0], R"("region":"Texas","town":"Austin","kind":"furniture",)"))
        << lines[0];
}

TEST_F(LocalSiteOther, EachPublishedAdHasItsOwnAddress) {
    ASSERT_NO_FATAL_FAILURE(start(other()));
    struct Row {
        std::string region;
        std::string town;
        std::string kind;
        std::string headline;
        std::string id;
    };
    const Row rows[] = {
        {"Texas", "El Paso", "bicycles", "Road bike", "7100000001"},
        {"Ontario", "Toronto", "baby & kid stuff", "Cot & mattress", "7100000002"},
    };
    for (const Row& row : rows) {
        Ad ad;
        ad.region = row.region;
        ad.town = row.town;
        ad.kind = row.kind;
        ad.details[0].second = row.headline;
        toDetails(ad);
        const Reply done = publishFrom(ad);
        const std::string address = origin_ + "/ads/" + row.id;
        EXPECT_TRUE(contains(done.html, "<a href=\"" + address + "\">" + address + "</a>"))
            << done.html;
        const Reply posted = exchange("GET", pathOf(address));
        EXPECT_EQ(posted.status, 200) << address;
        EXPECT_TRUE(contains(posted.html, "<h1>" + markupOf(row.headline) + "</h1>"));
    }
    EXPECT_EQ(exchange("GET", "/ads/7100000003").status, 404);
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), std::size(rows));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_TRUE(contains(lines[i], "\"region\":\"" + row.region + "\",\"town\":\"" + row.town +
                                           "\",\"kind\":\"" + row.kind + "\","))
            << lines[i];
        EXPECT_TRUE(contains(lines[i], "\"address\":\"" + origin_ + "/ads/" + row.id + "\","));
    }
}

TEST_F(LocalSiteOther, AFailedJournalWritePublishesNothing) {
    ASSERT_NO_FATAL_FAILURE(start(other()));
    toDetails(Ad{});
    publishFrom(Ad{}); // 7100000001
    toDetails(Ad{});
    press(Ad{}.details);
    follow(exchange("GET", at_), "done with photos");
    ASSERT_EQ(step(), "review");
    std::string error;
    if (!journal_.open("/dev/full", error))
        GTEST_SKIP() << error;
    const Reply failed = exchange("POST", at_, "publish=Publish+my+ad");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(exchange("GET", at_).status, 200);
    EXPECT_EQ(exchange("GET", "/ads/7100000002").status, 404);

    ASSERT_TRUE(journal_.open(journalPath_, error)) << error;
    const Reply done = press({{"publish", "Publish my ad"}});
    ASSERT_EQ(step(), "done");
    EXPECT_TRUE(contains(done.html, ">" + origin_ + "/ads/7100000002</a>")) << done.html;
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(contains(lines[1], "\"address\":\"" + origin_ + "/ads/7100000002\","));
}

TEST_F(LocalSiteOther, OtherFlowKeepsTheSitesOtherPagesAndItsSwitches) {
    Journal journal;
    Site classic({}, journal);
    SiteConfig config = other();
    config.faults.omittedLinks = {"done with photos"};
    Site board(config, journal);
    const auto html = [](Site& site, const std::string& path) {
        return site.handle({"GET", path, {}, {}}).html;
    };
    EXPECT_TRUE(contains(html(board, "/"), ">place an ad</a>"));
    EXPECT_FALSE(contains(html(classic, "/"), "place an ad"));
    EXPECT_EQ(classic.handle({"GET", "/place", {}, {}}).status, 404);
    EXPECT_EQ(classic.handle({"GET", "/ads/7100000001", {}, {}}).status, 404);
    for (const std::string path : {"/texas", "/help", "/about", "/texas/austin/post"})
        EXPECT_EQ(html(board, path), html(classic, path)) << path;

    const auto opened = board.handle({"GET", "/place", {}, {}});
    ASSERT_EQ(opened.status, 303);
    const std::string where = opened.location.substr(opened.location.find("/place/"));
    for (const std::string method : {"PUT", "DELETE", "PATCH"}) {
        const auto refused = board.handle({method, where, {}, {}});
        EXPECT_EQ(refused.status, 405) << method;
        EXPECT_EQ(refused.allow, "GET, HEAD, POST") << method;
    }
    const std::string session = where.substr(0, where.rfind('/'));
    const auto post = [&](const std::string& step, quillmoor::localsite::FormFields form) {
        return board.handle({"POST", session + "/" + step, {}, std::move(form)});
    };
    EXPECT_EQ(post("where", {{"region", "2"}, {"town", "3"}}).status, 303);
    EXPECT_EQ(post("kind", {{"kind", "4"}}).status, 303);
    EXPECT_EQ(post("details", {{"headline", "Oak table"},
                               {"zip", "92101"},
                               {"reply_to", "seller@example.com"},
                               {"description", "Solid oak."}})
                  .status,
              303);
    const auto photos = board.handle({"GET", session + "/photos", {}, {}});
    EXPECT_EQ(photos.status, 200);
    EXPECT_FALSE(contains(photos.html, "done with photos"));
    // A HEAD looks without going on.
    EXPECT_EQ(board.handle({"HEAD", session + "/review", {}, {}}).status, 303);
    EXPECT_EQ(board.handle({"GET", session + "/review", {}, {}}).status, 200);
    EXPECT_EQ(post("review", {{"publish", "Publish my ad"}}).status, 303);
    const auto done = board.handle({"GET", session + "/done", {}, {}});
    EXPECT_TRUE(contains(done.html, "/ads/7100000001</a></p>")) << done.html;
}
