/*
 * Holds the ad categories with their sub-categories as fixed arrays and looks a category up by
 * name in any letter case. kTable ties each category name to a span over one of the arrays, and
 * subCategoriesOf compares the lowered text of the caller with those names. The spans handed out
 * point at static data, so callers may keep them.
 */
#include "sub_category_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quillmoor {
namespace {

using namespace std::string_view_literals;

// Size and element type are deduced from the entries, so each one needs the sv suffix: a plain
// literal among them would not compile.
constexpr std::array kForSale = {"auto parts"sv,
                                 "baby & kid stuff"sv,
                                 "barter"sv,
                                 "bicycles"sv,
                                 "boats"sv,
                                 "books & magazines"sv,
                                 "cars & trucks"sv,
                                 "cds / dvds / vhs"sv,
                                 "clothing & accessories"sv,
                                 "collectibles"sv,
                                 "computers & tech"sv,
                                 "electronics"sv,
                                 "free stuff"sv,
                                 "furniture"sv,
                                 "garage & moving sales"sv,
                                 "general for sale"sv,
                                 "household items"sv,
                                 "items wanted"sv,
                                 "jewelry"sv,
                                 "motorcycles/scooters"sv,
                                 "musical instruments"sv,
                                 "sporting goods"sv,
                                 "tickets"sv,
                                 "tools"sv};

// Sub-categories are handed out spelled as they stand here, the capital in "Financial services"
// included.
constexpr std::array kServices = {
    "automotive services"sv,  "computer services"sv,      "creative services"sv,
    "event services"sv,       "Financial services"sv,     "household services"sv,
    "labor & moving"sv,       "legal services"sv,         "lessons & tutoring"sv,
    "real estate services"sv, "skilled trade services"sv, "small biz ads"sv,
    "therapeutic services"sv, "erotic services"sv};

constexpr std::array kCommunity = {"activity partners"sv, "artists"sv,   "childcare"sv,
                                   "General community"sv, "groups"sv,    "local news and views"sv,
                                   "lost & found"sv,      "musicians"sv, "pets"sv,
                                   "politics"sv,          "rideshare"sv, "volunteers"sv};

// Category names must be in lower case here, as the lookup lowers only the caller's text. A list
// needs at least one entry, because checkRows takes an empty one to mean an unknown category. A
// fourth category also needs the 3 raised.
const std::array<CategoryEntry, 3> kTable = {{
    {"for sale / wanted"sv, kForSale},
    {"services offered"sv, kServices},
    {"community"sv, kCommunity},
}};

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF,
    // which a plain char outside ASCII can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::span<const CategoryEntry> subCategoryTable() {
    return kTable;
}

std::span<const std::string_view> subCategoriesOf(std::string_view category) {
    // "For Sale / Wanted" finds the first entry. Blanks are not trimmed, so a name with a space at
    // its end finds nothing.
    const std::string lowered = lowerAscii(category);
    for (const auto& entry : kTable)
        if (entry.category == lowered)
            return entry.subCategories;
    return {};
}

} // namespace quillmoor
