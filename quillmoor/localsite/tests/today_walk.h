#pragma once

// Today's pages walked over HTTP: from the home page's link to the edit page,
// and on to the press of publish.
#include "picture_samples.h"
#include "session_walk.h"
#include "site.h"
#include "site_fixture.h"

#include <string>
#include <utility>

namespace localsite_test {

inline quillmoor::localsite::SiteConfig today(quillmoor::localsite::TodaySwitches switches = {}) {
    quillmoor::localsite::SiteConfig config;
    config.flow = quillmoor::localsite::SiteFlow::Today;
    config.today = std::move(switches);
    return config;
}

// A radio's value by its own label: one that wraps it, or one that names it by id.
inline std::string radioValue(const std::string& html, const std::string& label) {
    const std::string wrapped =
        firstMatch(html, "<label><input type=\"radio\" name=\"[a-z]+\" value=\"([^\"]+)\"> " +
                             markupOf(label) + "</label>");
    if (!wrapped.empty())
        return wrapped;
    const std::string id = firstMatch(html, "<label for=\"([^\"]+)\">" + markupOf(label) + "<");
    return id.empty() ? std::string{} : firstMatch(html, "value=\"([^\"]+)\" id=\"" + id + "\"");
}

// A row of the program's sheet, as today's pages ask for it.
struct Ad {
    std::string area = "Texas";
    std::string subarea = "Austin"; // empty: the area has none
    std::string category = "furniture - by owner";
    Typed edit = {{"PostingTitle", "Oak table"},
                  {"price", "120"},
                  {"geographic_area", "Hyde Park"},
                  {"postal", "78751"},
                  {"PostingBody", "Solid oak.\nSeats six."},
                  {"FromEMail", "seller@example.com"},
                  {"condition", "40"},
                  {"show_phone_ok", "1"}};
};

// Today's pages walked as the program walks them, by the texts a flow names.
class TodayWalk : public SessionWalk {
protected:
    // The home page's link, as a person follows it.
    Reply open() {
        const Reply home = exchange("GET", "/");
        const auto link = firstLinkContaining(home.html, "create a posting");
        EXPECT_TRUE(link) << home.html;
        return follow303(exchange("GET", link ? pathOf(link->href) : "/post"));
    }

    Reply pressContinue(Typed fields = {}) {
        fields.emplace_back("go", "continue");
        return press(fields);
    }

    std::string step() const { return at_.substr(at_.find("?s=") + 3); }

    Reply upload(const Reply& imagesPage, const PictureSample& picture) const {
        const std::string to = firstMatch(imagesPage.html, "data-upload=\"([^\"]+)\"");
        httplib::MultipartFormDataItems items = {
            {"picture", picture.bytes, picture.name, picture.type}};
        auto result = client().Post(pathOf(to), items);
        if (!result)
            return {};
        return {result->status, {}, {}, result->body};
    }

    // Area to edit page, by the texts a flow file names.
    Reply toEditPage(const Ad& ad) {
        Reply page = open();
        if (step() == "copyfromanother")
            page = press({{"brand_new_post", "1"}});
        EXPECT_EQ(step(), "area");
        page = pressContinue({{"n", optionValue(page.html, ad.area)}});
        if (!ad.subarea.empty()) {
            EXPECT_EQ(step(), "subarea");
            page = pressContinue({{"n", radioValue(page.html, ad.subarea)}});
        }
        EXPECT_EQ(step(), "type");
        page = pressContinue({{"id", radioValue(page.html, "for sale by owner")}});
        EXPECT_EQ(step(), "cat");
        page = pressContinue({{"id", radioValue(page.html, ad.category)}});
        EXPECT_EQ(step(), "edit");
        return page;
    }

    // Edit page to the press of publish, without pictures.
    Reply publishFrom(const Ad& ad) {
        pressContinue(ad.edit);
        EXPECT_EQ(step(), "geoverify");
        pressContinue();
        EXPECT_EQ(step(), "editimage");
        pressContinue();
        EXPECT_EQ(step(), "preview");
        return press({{"go", "publish"}});
    }
};

} // namespace localsite_test
