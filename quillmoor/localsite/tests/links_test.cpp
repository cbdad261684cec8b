#include "site_fixture.h"

#include "site_map.h"
#include "sub_category_table.h"

#include <deque>
#include <set>

using namespace localsite_test;
using quillmoor::subCategoryTable;
using quillmoor::localsite::regions;

namespace {

// What a page's <title> says for a subject.
std::string titleFor(std::string_view subject) {
    return markupOf(subject) + " | localboard";
}

} // namespace

// For each name the program searches, the first link containing it leads to
// that name's own page.
TEST_F(LocalSite, EveryNameFindsItsOwnLinkFirst) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Page home = get("/");
    for (const auto& region : regions()) {
        const Page regionPage = follow(home, region.name);
        ASSERT_EQ(titleOf(regionPage.html), titleFor(region.name));
        for (const auto& city : region.cities) {
            const Page cityPage = follow(regionPage, city);
            ASSERT_EQ(titleOf(cityPage.html), titleFor(city));
            EXPECT_EQ(titleOf(follow(cityPage, "POST TO CLASSIFIEDS").html),
                      titleFor("post to " + std::string(city)));
        }
    }
    const Page types =
        follow(follow(follow(home, "British Columbia"), "Victoria"), "post to classifieds");
    for (const auto& entry : subCategoryTable()) {
        const Page subs = follow(types, entry.category);
        ASSERT_EQ(titleOf(subs.html), titleFor(entry.category));
        for (const auto& sub : entry.subCategories)
            EXPECT_EQ(titleOf(follow(subs, markupOf(sub)).html), titleFor(sub)) << sub;
    }
}

// Real city pages differ in the capitals of the link; both spellings occur.
TEST_F(LocalSite, CityPagesSpellThePostLinkBothWays) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Page texas = follow(get("/"), "Texas");
    std::set<std::string> spellings;
    for (const std::string city : {"Austin", "Dallas", "Houston"})
        spellings.insert(
            firstLinkContaining(follow(texas, city).html, "post to classifieds")->inner);
    EXPECT_EQ(spellings, (std::set<std::string>{"post to classifieds", "Post to Classifieds"}));
}

// Documented limit: the desktop program must search the markup form of a
// name with "&". The plain form matches no link at all, never a wrong one.
TEST_F(LocalSite, AmpersandNamesMatchOnlyInTheirMarkupForm) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Page types = follow(follow(follow(get("/"), "Texas"), "Dallas"), "post to classifieds");
    std::size_t checked = 0;
    for (const auto& entry : subCategoryTable()) {
        const Page subs = follow(types, entry.category);
        for (const auto& sub : entry.subCategories) {
            if (sub.find('&') == std::string_view::npos)
                continue;
            ++checked;
            EXPECT_FALSE(firstLinkContaining(subs.html, sub)) << sub;
            const auto link = firstLinkContaining(subs.html, markupOf(sub));
            ASSERT_TRUE(link) << sub;
            EXPECT_EQ(link->inner, markupOf(sub));
        }
    }
    EXPECT_GT(checked, 0u);
}

// Every link on the site is absolute, plain text inside, and leads to a page.
// And wherever a page links a name the program searches for, no other link
// containing that name comes first.
TEST_F(LocalSite, EveryLinkLeadsToAPageAndNoNameIsShadowed) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<std::string> names = {"post to classifieds", "help pages",
                                      "click here to have your self-publishing email(s) re-sent"};
    for (const auto& region : regions()) {
        names.emplace_back(region.name);
        names.insert(names.end(), region.cities.begin(), region.cities.end());
    }
    for (const auto& entry : subCategoryTable()) {
        names.emplace_back(markupOf(entry.category));
        for (const auto& sub : entry.subCategories)
            names.emplace_back(markupOf(sub));
    }

    std::set<std::string> seen = {"/"};
    std::deque<std::string> queue = {"/"};
    while (!queue.empty()) {
        const std::string path = queue.front();
        queue.pop_front();
        const Page page = get(path);
        ASSERT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.contentType, "text/html; charset=utf-8") << path;
        // Other cities repeat Austin's pages; reaching them is enough.
        const std::size_t depth = std::count(path.begin(), path.end(), '/');
        if (depth > 1 && !path.starts_with("/help") && !path.starts_with("/texas/austin"))
            continue;
        const auto links = linksOf(page.html);
        for (const auto& name : names) {
            const auto exact = std::find_if(links.begin(), links.end(), [&](const Link& link) {
                return upper(link.inner) == upper(name);
            });
            if (exact != links.end()) {
                EXPECT_EQ(firstLinkContaining(links, name)->href, exact->href)
                    << name << " on " << path;
            }
        }
        for (const auto& link : links) {
            EXPECT_EQ(link.inner.find('<'), std::string::npos) << link.inner;
            const std::string target = pathOf(link.href);
            if (seen.insert(target).second)
                queue.push_back(target);
        }
        ASSERT_LT(seen.size(), 500u) << "the crawl does not end";
    }
}
