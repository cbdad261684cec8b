/*
 * Builds the HTML of the pages a visitor clicks through, from the regions to a city, then to a
 * type of posting and its subcategory, whose links lead to the ad form. Each function puts its
 * body together as a string and hands it to the PageWriter with a title. Links take their
 * addresses from the site_paths helpers or extend a city's own path. Nothing is kept between
 * calls, so a page depends only on its arguments and the site's tables.
 */
#include "browse_pages.h"

#include "frame_documents.h"
#include "site_paths.h"

#include <algorithm>
#include <iterator>

namespace quillmoor::localsite {

using namespace std::string_view_literals;

std::string homePage(const PageWriter& w) {
    std::string body = "<h1>local classifieds</h1>\n<p>Choose your region:</p>\n";
    std::string_view country;
    for (const auto& region : regions()) {
        // A heading and a list start whenever the country differs from the region before. Regions
        // of one country must therefore be neighbours in the table: the order A, A, B gives two
        // headings, A, B, A gives three.
        if (region.country != country) {
            if (!country.empty())
                body += "</ul>\n";
            country = region.country;
            body += "<h2>" + escapeText(country) + "</h2>\n<ul class=\"regions\">\n";
        }
        body += listItem(w.link(regionPath(region), region.name));
    }
    // The loop closes a list only when another country begins, so the last one is closed here.
    // This counts on the table holding at least one region.
    body += "</ul>\n<p>New here? Read the " + w.link("/safety", "safety tips") +
            " before you meet a buyer.</p>\n";
    return w.page("local classifieds", body);
}

std::string regionPage(const PageWriter& w, const Region& region) {
    std::string body = w.crumbs(region) + "<h1>" + escapeText(region.name) +
                       "</h1>\n<p>Choose the nearest city:</p>\n<ul class=\"cities\">\n";
    for (const auto& city : region.cities)
        body += listItem(w.link(cityPath(region, city), city));
    body += "</ul>\n";
    return w.page(region.name, body);
}

std::string cityPage(const PageWriter& w, const Region& region, std::string_view city,
                     bool withFrames) {
    // Real city pages differ in the capitals of this link; the program has to cope.
    const auto index = std::distance(region.cities.begin(),
                                     std::find(region.cities.begin(), region.cities.end(), city));
    // The wording goes by the city's place in its region: the first city (index 0) gets the small
    // letters, the second (index 1) the capitals. Reordering the cities changes which page shows
    // which.
    const std::string_view postText =
        index % 2 == 0 ? "post to classifieds" : "Post to Classifieds";
    const std::string here = cityPath(region, city);
    std::string body = w.crumbs(region, city, true) + "<h1>" + escapeText(city) + "</h1>\n" +
                       "<ul class=\"actions\">\n" +
                       listItem(w.link(postPath(region, city), postText)) +
                       listItem(w.link(here + "/search", "search")) +
                       listItem(w.link(here + "/events", "event calendar")) + "</ul>\n" +
                       "<h2>browse</h2>\n<ul class=\"browse\">\n";
    // The slug goes into the address and the plain name into the link text, so a section with a
    // blank in it, such as "for sale", needs no special care here.
    for (const std::string_view section :
         {"community"sv, "housing"sv, "jobs"sv, "for sale"sv, "services"sv, "gigs"sv})
        body += listItem(w.link(here + "/search?section=" + slugOf(section), section));
    body += "</ul>\n<h2>nearby</h2>\n<ul class=\"nearby\">\n";
    // The city itself is left out, so the page has no nearby link back to itself; a region with
    // one city shows an empty list.
    for (const auto& other : region.cities)
        if (other != city)
            body += listItem(w.link(cityPath(region, other), other));
    body += "</ul>\n";
    if (withFrames)
        body += iframes(w, 2);
    return w.page(city, body);
}

std::string cityStubPage(const PageWriter& w, const Region& region, std::string_view city,
                         std::string_view what, const FormFields& query) {
    std::string body = w.crumbs(region, city);
    // Anything but "search" gets the event calendar, so the caller has to settle which names are
    // valid before calling.
    if (what == "search") {
        body += "<h1>search " + escapeText(city) + "</h1>\n<p>Nothing matches";
        // The words come from the request's query and are escaped before they enter the markup. A
        // missing or empty field adds nothing: with only a section of "jobs", the sentence reads
        // "Nothing matches in jobs yet."
        if (const std::string* words = findField(query, "query"); words && !words->empty())
            body += " \"" + escapeText(*words) + "\"";
        if (const std::string* section = findField(query, "section"); section && !section->empty())
            body += " in " + escapeText(*section);
        body += " yet.</p>\n";
    } else {
        body += "<h1>event calendar</h1>\n<p>No events are listed for " + escapeText(city) +
                " yet.</p>\n";
    }
    return w.page(what, body);
}

std::string categoryPage(const PageWriter& w, const Region& region, std::string_view city,
                         bool withFrames) {
    // Types this site doesn't take stay as plain text, so no link can steal a match.
    std::string body = w.crumbs(region, city) +
                       "<h1>what type of posting is this:</h1>\n<ul class=\"types\">\n"
                       "<li class=\"unavailable\">job offered</li>\n"
                       "<li class=\"unavailable\">housing offered</li>\n";
    // The entries of this table become links, between the plain items before and after them.
    for (const auto& entry : subCategoryTable())
        body += listItem(w.link(categoryPath(region, city, entry), entry.category));
    body += "<li class=\"unavailable\">event / class</li>\n</ul>\n";
    if (withFrames)
        body += iframes(w, 1);
    return w.page("post to " + std::string(city), body);
}

std::string subCategoryPage(const PageWriter& w, const Region& region, std::string_view city,
                            const CategoryEntry& category) {
    std::string body = w.crumbs(region, city) + "<p>" +
                       w.link(postPath(region, city), "change the type of posting") + "</p>\n<h1>" +
                       escapeText(category.category) +
                       "</h1>\n<p>Choose the category that fits best:</p>\n<ul class=\"subs\">\n";
    // The path is built from the region, city, category and subcategory together, so the form's
    // address alone tells what is being posted.
    for (const auto& sub : category.subCategories)
        body += listItem(w.link(formPath({&region, city, &category, sub}), sub));
    body += "</ul>\n";
    return w.page(category.category, body);
}

} // namespace quillmoor::localsite
