/*
 * Keeps the regions and cities as constant tables and turns URL slugs back into table entries. All
 * four lookups go through one linear search that makes a slug of each name as it goes, so no slug
 * is stored and a renamed entry changes its address too. Categories come from the sub-category
 * table, but are found the same way.
 */
#include "site_map.h"

#include "text.h"

#include <array>

namespace quillmoor::localsite {
namespace {

using namespace std::string_view_literals;

constexpr std::array kTexas = {"Austin"sv, "Dallas"sv, "Houston"sv, "San Antonio"sv, "El Paso"sv};
constexpr std::array kCalifornia = {"Los Angeles"sv, "Sacramento"sv, "San Diego"sv,
                                    "San Francisco"sv};
constexpr std::array kNewYork = {"Albany"sv, "Buffalo"sv, "New York City"sv, "Rochester"sv};
constexpr std::array kFlorida = {"Jacksonville"sv, "Miami"sv, "Orlando"sv, "Tampa"sv};
constexpr std::array kOntario = {"Hamilton"sv, "London"sv, "Ottawa"sv, "Toronto"sv};
constexpr std::array kBritishColumbia = {"Kelowna"sv, "Vancouver"sv, "Victoria"sv};

// Keep the count in step with the rows: with one row too few, the array would end in a Region
// without a name or cities.
constexpr std::array<Region, 6> kRegions = {{
    {"Texas"sv, "US"sv, kTexas},
    {"California"sv, "US"sv, kCalifornia},
    {"New York"sv, "US"sv, kNewYork},
    {"Florida"sv, "US"sv, kFlorida},
    {"Ontario"sv, "Canada"sv, kOntario},
    {"British Columbia"sv, "Canada"sv, kBritishColumbia},
}};

// Returns a pointer into the caller's range, so the range must outlive it. The first match wins:
// of two names with the same slug, the later could never be reached.
template <typename Range, typename Name>
auto findBySlug(const Range& range, std::string_view slug, Name name) -> decltype(&*range.begin()) {
    for (const auto& entry : range)
        if (slugOf(name(entry)) == slug)
            return &entry;
    return nullptr;
}

} // namespace

std::span<const Region> regions() {
    return kRegions;
}

const Region* regionBySlug(std::string_view slug) {
    return findBySlug(kRegions, slug, [](const Region& r) { return r.name; });
}

// Searches this region's cities only, so "austin" is found under Texas and gives nullptr under
// California.
const std::string_view* cityBySlug(const Region& region, std::string_view slug) {
    return findBySlug(region.cities, slug, [](std::string_view city) { return city; });
}

const CategoryEntry* categoryBySlug(std::string_view slug) {
    return findBySlug(subCategoryTable(), slug, [](const CategoryEntry& c) { return c.category; });
}

const std::string_view* subCategoryBySlug(const CategoryEntry& category, std::string_view slug) {
    return findBySlug(category.subCategories, slug, [](std::string_view sub) { return sub; });
}

} // namespace quillmoor::localsite
