// The pages on which the author keeps a published posting of today's alive:
// renewed once it is due, deleted after a question and undeleted, edited in
// place through today's steps; and the postings kept in a state file that a
// new site reads back.
#include "posting_store.h"
#include "site_map.h"
#include "temp_file.h"
#include "today_choices.h"
#include "today_walk.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace localsite_test;
using quillmoor::localsite::Journal;
using quillmoor::localsite::PostingState;
using quillmoor::localsite::PostingStore;
using quillmoor::localsite::PublishedPosting;
using quillmoor::localsite::readStateText;
using quillmoor::localsite::Site;
using quillmoor::localsite::SiteConfig;
using quillmoor::localsite::SiteTime;
using quillmoor::localsite::stateText;
using quillmoor::localsite::TodaySwitches;

namespace {

using std::chrono::seconds;

// 2024-05-01T09:30:00Z, where every site's clock here starts.
constexpr std::int64_t kStart = 1714555800;
constexpr std::string_view kManage = "/manage/7000000001";

std::string timeAt(std::int64_t at) {
    return text::utcTimestamp(std::chrono::system_clock::time_point(seconds(at)));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first posting as the store keeps it once Ad{} is published.
PublishedPosting storedAd(bool deleted = false) {
    const auto* texas = quillmoor::localsite::regionBySlug("texas");
    PublishedPosting posting;
    posting.number = 1;
    posting.address = "http://127.0.0.1:1/d/7000000001.html";
    posting.published = SiteTime(seconds(kStart));
    posting.deleted = deleted;
    posting.choices = {texas, *quillmoor::localsite::cityBySlug(*texas, "austin"),
                       quillmoor::localsite::postingTypeById("fso"), 113, "furniture - by owner"};
    for (const auto& [name, value] : Ad{}.edit)
        posting.fields.push_back({name, value});
    posting.crypt = "0123456789abcdef0123456789abcdef";
    return posting;
}

// The manage forms' action, for the site at `origin`.
std::string manageForm(const std::string& origin, std::string_view action, std::string_view crypt,
                       std::string_view caption) {
    return "<form class=\"manage " + std::string(action) + "\" method=\"post\" action=\"" + origin +
           std::string(kManage) + "\">\n<input type=\"hidden\" name=\"action\" value=\"" +
           std::string(action) + "\">\n<input type=\"hidden\" name=\"crypt\" value=\"" +
           std::string(crypt) +
           "\">\n<input type=\"submit\" name=\"go\" class=\"managebtn\" value=\"" +
           std::string(caption) + "\">\n</form>\n";
}

} // namespace

class LocalSiteManage : public TodayWalk {
protected:
    // Today's pages on the test's clock, keeping their postings in `postings_`.
    void startManaged(TodaySwitches switches = {}) {
        SiteConfig config = today(std::move(switches));
        config.postings = &postings_;
        config.clock = [this] { return std::chrono::system_clock::time_point(seconds(clock_)); };
        start(config);
    }

    void restart(TodaySwitches switches = {}) {
        TearDown();
        at_.clear();
        cookie_.clear();
        clock_ = kStart;
        postings_ = PostingStore();
        startManaged(std::move(switches));
    }

    // Ad{} from the home page to its thanks page.
    void postAd() {
        toEditPage(Ad{});
        publishFrom(Ad{});
        EXPECT_EQ(step(), "posted");
    }

    Reply managePage(std::string_view query = {}) {
        at_ = std::string(kManage) + std::string(query);
        return exchange("GET", at_);
    }

    // Presses the button captioned `caption` as a browser does: its form's
    // fields and the button to the form's action. A 303 is not followed.
    Reply pressCaption(const Reply& page, std::string_view caption) {
        for (const Form& form : formsOf(page.html)) {
            Typed fields;
            bool found = false;
            for (const Control& control : form.controls) {
                const bool button = upper(control.type) == "SUBMIT";
                found = found || (button && control.value == caption);
                if (!button || control.value == caption)
                    fields.emplace_back(control.name, control.value);
            }
            if (found)
                return exchange("POST", pathOf(form.action), encodeForm(fields));
        }
        ADD_FAILURE() << "no button '" << caption << "' on " << at_ << "\n" << page.html;
        return {};
    }

    static std::string cryptOn(const Reply& page) {
        return firstMatch(page.html, R"re(name="crypt" value="([^"]*)")re");
    }

    std::atomic<std::int64_t> clock_{kStart};
    PostingStore postings_;
};

TEST_F(LocalSiteManage, ManagePageOffersEachActionAsAFormOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(startManaged());
    postAd();
    const Reply page = managePage();
    ASSERT_EQ(page.status, 200);
    const std::string crypt = cryptOn(page);
    EXPECT_TRUE(std::regex_match(crypt, std::regex("[0-9a-f]{32}"))) << crypt;
    const std::string expected =
        "<h1>manage your posting</h1>\n<p class=\"title\">Oak table</p>\n"
        "<p class=\"status\">Active</p>\n"
        "<p class=\"renew-later\">This posting can be renewed after 2024-05-03T09:30:00Z.</p>\n" +
        manageForm(origin_, "edit", crypt, "Edit this Posting") +
        manageForm(origin_, "delete", crypt, "Delete this Posting");
    EXPECT_TRUE(contains(page.html, expected)) << page.html;
    EXPECT_FALSE(contains(page.html, "Renew this Posting"));

    struct Row {
        std::string method;
        std::string path;
        int status;
    };
    const Row rows[] = {
        {"GET", "/manage/7000000002", 404},  {"GET", "/manage/07000000001", 404},
        {"GET", "/manage/7000000000", 404},  {"GET", "/manage/", 404},
        {"GET", "/manage/7000000001/", 404}, {"GET", "/manage/7000000001.html", 404},
        {"POST", "/manage/7000000002", 404},
    };
    for (const Row& row : rows)
        EXPECT_EQ(exchange(row.method, row.path, "action=renew&crypt=" + crypt).status, row.status)
            << row.method << " " << row.path;
    EXPECT_EQ(journalLines().size(), 1u);
}

TEST_F(LocalSiteManage, RenewalComesDueOnlyAfterItsWait) {
    struct Row {
        std::int64_t renewAfter; // seconds; -1: the default
        std::int64_t elapsed;
        bool due;
    };
    const Row rows[] = {
        {0, 0, true},        {3600, 3599, false}, {3600, 3600, true},
        {-1, 172799, false}, {-1, 172800, true},  {315360000, 86400, false},
    };
    for (const Row& row : rows) {
        TodaySwitches switches;
        if (row.renewAfter >= 0)
            switches.renewAfter = seconds(row.renewAfter);
        const std::int64_t wait = row.renewAfter >= 0 ? row.renewAfter : 172800;
        ASSERT_NO_FATAL_FAILURE(restart(switches));
        postAd();
        clock_ = kStart + row.elapsed;
        const Reply page = managePage();
        const std::string later = "<p class=\"renew-later\">This posting can be renewed after " +
                                  timeAt(kStart + wait) + ".</p>\n";
        const std::string renewForm =
            manageForm(origin_, "renew", cryptOn(page), "Renew this Posting");
        EXPECT_EQ(contains(page.html, renewForm + manageForm(origin_, "edit", cryptOn(page),
                                                             "Edit this Posting")),
                  row.due)
            << row.elapsed << "\n"
            << page.html;
        EXPECT_EQ(contains(page.html, later), !row.due) << row.elapsed;

        const Reply sent = exchange("POST", at_, "action=renew&crypt=" + cryptOn(page));
        if (row.due) {
            EXPECT_EQ(sent.status, 303) << row.elapsed;
            EXPECT_EQ(sent.location, origin_ + std::string(kManage) + "?done=renewed");
            const Reply done = follow303(sent);
            EXPECT_TRUE(
                contains(done.html, "<p class=\"notice\">This posting has been renewed.</p>"));
            ASSERT_EQ(journalLines().size(), 2u);
            EXPECT_EQ(journalLines()[1], R"({"event":"renew","id":"7000000001","address":")" +
                                             origin_ + R"(/d/7000000001.html","time":"T"})");
            // The line's time is the site's clock's.
            EXPECT_TRUE(contains(readFile(journalPath_),
                                 "\"time\":\"" + timeAt(kStart + row.elapsed) + "\"}"));
        } else {
            EXPECT_EQ(sent.status, 200) << row.elapsed;
            EXPECT_TRUE(contains(sent.html, "<p class=\"error\">This posting cannot be renewed "
                                            "yet: it can be renewed after " +
                                                timeAt(kStart + wait) + ".</p>"))
                << sent.html;
            EXPECT_TRUE(contains(sent.html, later));
            EXPECT_EQ(journalLines().size(), 1u);
        }
    }
}

TEST_F(LocalSiteManage, TheWaitCountsFromTheLastRenewal) {
    TodaySwitches switches;
    switches.renewAfter = seconds(3600);
    ASSERT_NO_FATAL_FAILURE(startManaged(switches));
    postAd();
    clock_ = kStart + 5000;
    EXPECT_EQ(pressCaption(managePage(), "Renew this Posting").status, 303);
    clock_ = kStart + 8599;
    const Reply early = managePage();
    EXPECT_TRUE(contains(early.html, "renewed after " + timeAt(kStart + 8600) + ".</p>"))
        << early.html;
    EXPECT_EQ(exchange("POST", at_, "action=renew&crypt=" + cryptOn(early)).status, 200);
    clock_ = kStart + 8600;
    EXPECT_EQ(pressCaption(managePage(), "Renew this Posting").status, 303);
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].starts_with(R"({"event":"renew",)"));
    EXPECT_TRUE(lines[2].starts_with(R"({"event":"renew",)"));
}

TEST_F(LocalSiteManage, DeleteAsksFirstAndUndeleteRestores) {
    ASSERT_NO_FATAL_FAILURE(startManaged());
    postAd();
    const Reply page = managePage();
    const std::string crypt = cryptOn(page);

    const Reply question = pressCaption(page, "Delete this Posting");
    EXPECT_EQ(question.status, 200);
    EXPECT_TRUE(contains(question.html, "<h1>delete this posting?</h1>"));
    EXPECT_TRUE(contains(question.html,
                         "<form class=\"manage delete\" method=\"post\" action=\"" + origin_ +
                             std::string(kManage) +
                             "\">\n<input type=\"hidden\" name=\"action\" value=\"delete\">\n"
                             "<input type=\"hidden\" name=\"crypt\" value=\"" +
                             crypt +
                             "\">\n<input type=\"hidden\" name=\"confirm\" value=\"yes\">\n"
                             "<input type=\"submit\" name=\"go\" class=\"managebtn\" "
                             "value=\"Delete it\">\n</form>\n"))
        << question.html;
    // Asking changes nothing.
    EXPECT_TRUE(contains(managePage().html, "<p class=\"status\">Active</p>"));
    EXPECT_EQ(journalLines().size(), 1u);

    const Reply deleted = pressCaption(question, "Delete it");
    ASSERT_EQ(deleted.status, 303);
    EXPECT_EQ(deleted.location, origin_ + std::string(kManage) + "?done=deleted");
    const Reply gone = follow303(deleted);
    EXPECT_TRUE(
        contains(gone.html, "<p class=\"status\">Deleted</p>\n"
                            "<p class=\"notice\">This posting has been deleted.</p>\n" +
                                manageForm(origin_, "undelete", crypt, "Undelete this Posting")))
        << gone.html;
    for (const std::string_view other :
         {"Renew this Posting", "Edit this Posting", "Delete this Posting", "renew-later"})
        EXPECT_FALSE(contains(gone.html, other)) << other;
    const Reply ad = exchange("GET", "/d/7000000001.html");
    EXPECT_EQ(ad.status, 200);
    EXPECT_TRUE(contains(ad.html, "<h1>Oak table</h1>\n<p class=\"removed\">This posting has been "
                                  "deleted by its author.</p>"))
        << ad.html;

    const Reply restored = pressCaption(gone, "Undelete this Posting");
    ASSERT_EQ(restored.status, 303);
    EXPECT_EQ(restored.location, origin_ + std::string(kManage) + "?done=undeleted");
    const Reply back = follow303(restored);
    EXPECT_TRUE(contains(back.html, "<p class=\"status\">Active</p>\n"
                                    "<p class=\"notice\">This posting has been restored.</p>\n"))
        << back.html;
    EXPECT_TRUE(contains(back.html, "value=\"Edit this Posting\">"));
    EXPECT_TRUE(contains(exchange("GET", "/d/7000000001.html").html, "This posting is published."));

    const std::string address = R"(","address":")" + origin_ + R"(/d/7000000001.html","time":"T"})";
    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], R"({"event":"delete","id":"7000000001)" + address);
    EXPECT_EQ(lines[2], R"({"event":"undelete","id":"7000000001)" + address);
}

TEST_F(LocalSiteManage, AQueryOnlyAddsTheNoticeOfADoneAction) {
    ASSERT_NO_FATAL_FAILURE(startManaged());
    postAd();
    struct Row {
        std::string query;
        std::string notice; // empty: none
    };
    const Row rows[] = {
        {"?done=renewed", "This posting has been renewed."},
        {"?done=deleted", "This posting has been deleted."},
        {"?done=undeleted", "This posting has been restored."},
        {"?done=edited", ""},
        {"?done=", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        const Reply page = managePage(row.query);
        EXPECT_EQ(page.status, 200);
        const std::string notice = firstMatch(page.html, R"(<p class="notice">([^<]*)</p>)");
        EXPECT_EQ(notice, row.notice) << row.query;
        // Saying so changes nothing.
        EXPECT_TRUE(contains(page.html, "<p class=\"status\">Active</p>")) << row.query;
    }
}

TEST_F(LocalSiteManage, EditChangesThePostingInPlace) {
    ASSERT_NO_FATAL_FAILURE(startManaged());
    const Ad ad;
    toEditPage(ad);
    pressContinue(ad.edit);
    pressContinue();
    const Reply images = exchange("GET", at_);
    ASSERT_EQ(upload(images, jpegSample()).status, 200);
    pressContinue();
    press({{"go", "publish"}});
    ASSERT_EQ(step(), "posted");
    const std::string address = origin_ + "/d/7000000001.html";

    clock_ = kStart + 600;
    const Reply manage = managePage();
    const std::string renewal = firstMatch(manage.html, R"(<p class="renew-later">([^<]*)</p>)");
    const Reply opened = pressCaption(manage, "Edit this Posting");
    ASSERT_EQ(opened.status, 303);
    EXPECT_TRUE(
        std::regex_match(opened.location, std::regex(origin_ + R"(/k/[0-9a-f]{32}\?s=edit)")))
        << opened.location;
    const Reply edit = follow303(opened);
    ASSERT_EQ(step(), "edit");
    for (const std::string_view filled :
         {"name=\"PostingTitle\" size=\"60\" value=\"Oak table\"",
          "name=\"price\" size=\"8\" value=\"120\"", "value=\"Hyde Park\"", "value=\"78751\"",
          "Solid oak.&#13;&#10;Seats six.</textarea>", "value=\"seller@example.com\"",
          "<option value=\"40\" selected>good</option>",
          "name=\"show_phone_ok\" value=\"1\" checked>"})
        EXPECT_TRUE(contains(edit.html, filled)) << filled << "\n" << edit.html;

    Ad cheaper;
    cheaper.edit[1].second = "95";
    pressContinue(cheaper.edit);
    ASSERT_EQ(step(), "geoverify");
    const Reply none = pressContinue();
    ASSERT_EQ(step(), "editimage");
    // The edit's pictures replace the posting's.
    EXPECT_TRUE(contains(none.html, "this posting has 0 images"));
    ASSERT_EQ(upload(none, pngSample()).status, 200);
    const Reply draft = pressContinue();
    ASSERT_EQ(step(), "preview");
    EXPECT_TRUE(contains(draft.html, "<p>price: 95</p>"));
    const Reply thanks = press({{"go", "publish"}});
    ASSERT_EQ(step(), "posted");
    EXPECT_TRUE(contains(thanks.html, "<h1>thanks for posting</h1>"));
    EXPECT_TRUE(contains(thanks.html, "<span class=\"posting-address\"><a href=\"" + address +
                                          "\">" + address + "</a></span>"))
        << thanks.html;

    const auto lines = journalLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[1],
        R"({"event":"update","flow":"today","id":"7000000001","area":"Texas","subarea":"Austin",)"
        R"("typeId":"fso","type":"for sale by owner","categoryId":113,)"
        R"("category":"furniture - by owner","fields":{"PostingTitle":"Oak table","price":"95",)"
        R"("geographic_area":"Hyde Park","postal":"78751","PostingBody":"Solid oak.\r\nSeats six.",)"
        R"("FromEMail":"seller@example.com","condition":"40","show_phone_ok":"1"},"map":"continue",)"
        R"("pictures":[{"name":"side.png","size":20,"sha256":")" +
            std::string(pngSample().sha256) + R"("}],"address":")" + address + R"(","time":"T"})");

    // Same posting, same renewal, and no ad more published.
    const Reply after = managePage();
    EXPECT_EQ(firstMatch(after.html, R"(<p class="renew-later">([^<]*)</p>)"), renewal);
    EXPECT_FALSE(renewal.empty());
    EXPECT_EQ(postings_.state().published, 1u);
    ASSERT_EQ(postings_.state().postings.size(), 1u);
    EXPECT_EQ(postings_.state().postings[0].pictures,
              (std::vector<quillmoor::localsite::ReceivedPicture>{
                  {"side.png", 20, std::string(pngSample().sha256)}}));
    EXPECT_EQ(exchange("GET", "/d/7000000002.html").status, 404);
    postAd();
    EXPECT_TRUE(contains(journalLines().back(), "/d/7000000002.html\""));
}

TEST_F(LocalSiteManage, AnEditIgnoresThePostLimitAndTheMailConfirmation) {
    TodaySwitches limited;
    limited.postLimit = 1;
    TodaySwitches confirming;
    confirming.mailConfirm = true;
    for (const TodaySwitches& switches : {limited, confirming}) {
        ASSERT_NO_FATAL_FAILURE(restart(switches));
        ASSERT_TRUE(postings_.replace(PostingState{1, {storedAd()}}));
        const Reply opened = pressCaption(managePage(), "Edit this Posting");
        ASSERT_EQ(opened.status, 303);
        follow303(opened);
        ASSERT_EQ(step(), "edit");
        publishFrom(Ad{});
        EXPECT_EQ(step(), "posted");
        const auto lines = journalLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(R"({"event":"update","flow":"today","id":"7000000001",)"))
            << lines[0];
        // The address it was published at, on the port it had then.
        EXPECT_TRUE(
            lines[0].ends_with(R"("address":"http://127.0.0.1:1/d/7000000001.html","time":"T"})"));
        EXPECT_EQ(postings_.state().published, 1u);
    }
}

TEST_F(LocalSiteManage, ARefusedActionChangesNothing) {
    const std::string crypt = storedAd().crypt;
    struct Row {
        bool deleted;
        std::string form;
        std::string error;
    };
    const Row rows[] = {
        {false, "action=delete&confirm=yes&crypt=0123",
         "This form's key does not match the posting's: nothing was changed."},
        {false, "action=delete&confirm=yes",
         "This form's key does not match the posting's: nothing was changed."},
        {true, "action=undelete&crypt=",
         "This form's key does not match the posting's: nothing was changed."},
        {false, "action=bump&crypt=" + crypt, "There is no action 'bump' for a posting."},
        {false, "crypt=" + crypt, "No action was chosen."},
        {false, "action=undelete&crypt=" + crypt,
         "This posting is not deleted: there is nothing to undelete."},
        {true, "action=renew&crypt=" + crypt,
         "This posting has been deleted: it can only be undeleted."},
        {true, "action=edit&crypt=" + crypt,
         "This posting has been deleted: it can only be undeleted."},
        {true, "action=delete&confirm=yes&crypt=" + crypt,
         "This posting has been deleted: it can only be undeleted."},
    };
    for (const Row& row : rows) {
        TodaySwitches switches;
        switches.renewAfter = seconds(0);
        ASSERT_NO_FATAL_FAILURE(restart(switches));
        const PostingState before{1, {storedAd(row.deleted)}};
        ASSERT_TRUE(postings_.replace(before));
        at_ = std::string(kManage);
        const Reply refused = exchange("POST", at_, row.form);
        EXPECT_EQ(refused.status, 200) << row.form;
        EXPECT_TRUE(contains(refused.html, "<p class=\"error\">" + row.error + "</p>"))
            << row.form << "\n"
            << refused.html;
        EXPECT_TRUE(contains(refused.html, row.deleted ? "<p class=\"status\">Deleted</p>"
                                                       : "<p class=\"status\">Active</p>"))
            << row.form;
        EXPECT_TRUE(journalLines().empty()) << row.form;
        EXPECT_EQ(stateText(postings_.state()), stateText(before)) << row.form;
    }
}

TEST_F(LocalSiteManage, PostingsOutliveTheSiteInTheirStateFile) {
    const std::string path = freshTempFile("localsite-state");
    std::string error;
    ASSERT_TRUE(postings_.open(path, error)) << error;
    ASSERT_NO_FATAL_FAILURE(startManaged());
    postAd();
    const std::string firstOrigin = origin_;
    const std::string crypt = cryptOn(managePage());

    // A new site on another port, from the same file.
    TearDown();
    PostingStore reopened;
    ASSERT_TRUE(reopened.open(path, error)) << error;
    postings_ = std::move(reopened);
    cookie_.clear();
    clock_ = kStart + 172800;
    ASSERT_NO_FATAL_FAILURE(startManaged());
    ASSERT_NE(origin_, firstOrigin);
    const Reply page = managePage();
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(
        contains(page.html, "<p class=\"title\">Oak table</p>\n<p class=\"status\">Active</p>\n" +
                                manageForm(origin_, "renew", crypt, "Renew this Posting")))
        << page.html;
    const Reply question = pressCaption(page, "Delete this Posting");
    ASSERT_EQ(pressCaption(question, "Delete it").status, 303);
    EXPECT_TRUE(contains(exchange("GET", "/d/7000000001.html").html, "class=\"removed\""));
    ASSERT_EQ(journalLines().size(), 1u);
    EXPECT_EQ(journalLines()[0], R"({"event":"delete","id":"7000000001","address":")" +
                                     firstOrigin + R"(/d/7000000001.html","time":"T"})");
    // The count of published ads came back too.
    postAd();
    EXPECT_TRUE(contains(journalLines().back(), "/d/7000000002.html\""));

    // And a third site reads both, the deletion included.
    TearDown();
    PostingStore third;
    ASSERT_TRUE(third.open(path, error)) << error;
    postings_ = std::move(third);
    ASSERT_NO_FATAL_FAILURE(startManaged());
    EXPECT_TRUE(contains(managePage().html, "<p class=\"status\">Deleted</p>"));
    EXPECT_TRUE(
        contains(exchange("GET", "/manage/7000000002").html, "<p class=\"status\">Active</p>"));
    EXPECT_EQ(postings_.state().published, 2u);

    // Each write went to a new file renamed over the old: none is left beside it.
    const std::filesystem::path kept(path);
    for (const auto& entry : std::filesystem::directory_iterator(kept.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(kept.filename().string() + "."))
            << entry.path();
    std::remove(path.c_str());
}

TEST(PostingStoreFile, ReadsBackWhatItWrites) {
    PublishedPosting kept = storedAd(true);
    kept.renewed = SiteTime(seconds(kStart + 90));
    kept.fields.push_back({"PostingTitle", "twice \xE2\x80\x94 \"quoted\""});
    kept.pictures = {{"front.jpg", 18, std::string(jpegSample().sha256)}};
    PublishedPosting other = storedAd();
    other.number = 3;
    const auto* services = quillmoor::localsite::postingTypeById("so");
    const auto offered = quillmoor::localsite::categoriesOf(*services);
    other.choices = {quillmoor::localsite::regionBySlug("florida"),
                     {},
                     services,
                     offered.back().id,
                     offered.back().label};
    const PostingState state{4, {kept, other}};
    std::string error;
    const auto read = readStateText(stateText(state), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(stateText(*read), stateText(state));
    ASSERT_EQ(read->postings.size(), 2u);
    const PublishedPosting& back = read->postings[0];
    EXPECT_EQ(back.number, 1u);
    EXPECT_EQ(back.renewed, kept.renewed);
    EXPECT_TRUE(back.deleted);
    EXPECT_EQ(back.fields, kept.fields);
    EXPECT_EQ(back.pictures, kept.pictures);
    EXPECT_EQ(back.choices.area, kept.choices.area);
    EXPECT_EQ(back.choices.subarea, "Austin");
    EXPECT_EQ(read->postings[1].choices.subarea, "");
    EXPECT_EQ(read->postings[1].choices.category, other.choices.category);
}

TEST(PostingStoreFile, RefusesWhatItCouldNotHaveWritten) {
    const std::string good = stateText({1, {storedAd()}});
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Row {
        std::string text;
        std::string error;
    };
    const Row rows[] = {
        {"", "not JSON"},
        {"[]", "not an object"},
        {R"({"postings":[]})", "no \"published\""},
        {R"({"published":-1,"postings":[]})", "\"published\" is not a count"},
        {with("\"published\": 1", "\"published\": 0"),
         "posting 1: ID 7000000001 beyond the count of published ads"},
        {with("\"id\": \"7000000001\"", "\"id\": \"07000000001\""),
         "posting 1: \"id\" is not a posting's ID"},
        {with("\"area\": \"Texas\"", "\"area\": \"Atlantis\""),
         "posting 1: unknown area 'Atlantis'"},
        {with("\"subarea\": \"Austin\"", "\"subarea\": \"\""),
         "posting 1: no sub-area '' in Texas"},
        {with("\"typeId\": \"fso\"", "\"typeId\": \"jo\""),
         "posting 1: no category 113 of type 'jo'"},
        {with("\"renewed\": null", "\"renewed\": \"soon\""),
         "posting 1: \"renewed\" is not a time such as 2024-05-01T09:30:00Z"},
        {with("\"deleted\": false", "\"deleted\": \"no\""),
         "posting 1: \"deleted\" is not true or false"},
        {with("\"crypt\": \"0123456789abcdef0123456789abcdef\"", "\"crypt\": \"\""),
         "posting 1: \"crypt\" is empty"},
        {with("\"fields\": [", "\"fields\": [7,"), "posting 1: a field is not a pair of strings"},
        {with("\"pictures\": []", "\"pictures\": [{\"name\": \"a.jpg\"}]"),
         "posting 1: a picture: no \"size\""},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_FALSE(readStateText(row.text, error)) << row.text;
        EXPECT_EQ(error, row.error) << row.text;
    }
    const std::string twice =
        R"({"published":2,"postings":[)" +
        good.substr(good.find('[') + 1, good.rfind(']') - good.find('[') - 1) + "," +
        good.substr(good.find('[') + 1, good.rfind(']') - good.find('[') - 1) + "]}";
    std::string error;
    EXPECT_FALSE(readStateText(twice, error));
    EXPECT_EQ(error, "posting 2: ID 7000000001 twice");
}

TEST(PostingStoreFile, OpensAMissingOrEmptyFileAsNoPostings) {
    const std::string path = freshTempFile("localsite-state");
    struct Row {
        bool exists;
        std::string contents;
        bool opens;
    };
    const Row rows[] = {{false, "", true}, {true, "", true}, {true, "{\"published\": 1", false}};
    for (const Row& row : rows) {
        std::remove(path.c_str());
        if (row.exists)
            std::ofstream(path, std::ios::binary) << row.contents;
        PostingStore store;
        std::string error;
        EXPECT_EQ(store.open(path, error), row.opens) << row.contents;
        if (row.opens) {
            EXPECT_EQ(store.state().published, 0u);
            // Written at once, so the site knows at start that it can keep the file.
            EXPECT_EQ(readFile(path), stateText({}));
        } else {
            EXPECT_EQ(error, "cannot read state file " + path + ": not JSON");
            EXPECT_EQ(readFile(path), row.contents);
        }
    }
    PostingStore nowhere;
    std::string error;
    EXPECT_FALSE(nowhere.open("/nonexistent-dir/state.json", error));
    EXPECT_TRUE(error.starts_with("cannot write /nonexistent-dir/state.json: ")) << error;
    std::remove(path.c_str());
}

TEST_F(LocalSiteManage, AFailedWriteChangesNothing) {
    const std::string dir = freshTempFile("localsite-state-dir");
    std::remove(dir.c_str());
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    const std::string path = dir + "/state.json";
    std::string error;
    ASSERT_TRUE(postings_.open(path, error)) << error;
    ASSERT_NO_FATAL_FAILURE(startManaged());
    postAd();
    const std::string kept = readFile(path);
    const std::string crypt = cryptOn(managePage());
    const std::string deleteIt = "action=delete&confirm=yes&crypt=" + crypt;

    // The journal refuses the line: the state file is written back as it was.
    if (!journal_.open("/dev/full", error))
        GTEST_SKIP() << error;
    const Reply unjournaled = exchange("POST", at_, deleteIt);
    EXPECT_EQ(unjournaled.status, 500);
    EXPECT_TRUE(contains(unjournaled.html, "could not be written to the journal."));
    EXPECT_EQ(readFile(path), kept);
    EXPECT_TRUE(contains(managePage().html, "<p class=\"status\">Active</p>"));
    toEditPage(Ad{});
    EXPECT_EQ(publishFrom(Ad{}).status, 500);
    EXPECT_EQ(readFile(path), kept);
    EXPECT_EQ(exchange("GET", "/d/7000000002.html").status, 404);

    // The state file cannot be written: nothing is journaled.
    ASSERT_TRUE(journal_.open(journalPath_, error)) << error;
    std::filesystem::remove_all(dir);
    const Reply unkept = exchange("POST", std::string(kManage), deleteIt);
    EXPECT_EQ(unkept.status, 500);
    EXPECT_TRUE(contains(unkept.html, "could not be written to the state file."));
    EXPECT_FALSE(postings_.state().postings[0].deleted);
    EXPECT_EQ(journalLines().size(), 1u);

    // Once it can, the same press goes through.
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    EXPECT_EQ(exchange("POST", std::string(kManage), deleteIt).status, 303);
    EXPECT_TRUE(contains(readFile(path), "\"deleted\": true"));
    EXPECT_EQ(journalLines().size(), 2u);
    std::filesystem::remove_all(dir);
}

TEST(TodaysManagePages, AreOnlyTodays) {
    Journal journal;
    PostingStore postings;
    ASSERT_TRUE(postings.replace({1, {storedAd()}}));
    SiteConfig classic;
    classic.postings = &postings;
    Site site(classic, journal);
    EXPECT_EQ(site.handle({"GET", std::string(kManage), {}, {}}).status, 404);
    SiteConfig todays = today();
    todays.postings = &postings;
    Site manageable(todays, journal);
    EXPECT_EQ(manageable.handle({"GET", std::string(kManage), {}, {}}).status, 200);
    EXPECT_EQ(manageable.handle({"HEAD", std::string(kManage), {}, {}}).status, 200);
    const auto put = manageable.handle({"PUT", std::string(kManage), {}, {}});
    EXPECT_EQ(put.status, 405);
    EXPECT_EQ(put.allow, "GET, HEAD, POST");
}
