/*
 * Builds each path from the one above it, so a change to one level carries through to all below.
 * The slugs are the ones the site map's lookups compare against.
 */
#include "site_paths.h"

#include "text.h"

namespace quillmoor::localsite {

std::string regionPath(const Region& region) {
    return "/" + slugOf(region.name);
}

std::string cityPath(const Region& region, std::string_view city) {
    return regionPath(region) + "/" + slugOf(city);
}

std::string postPath(const Region& region, std::string_view city) {
    return cityPath(region, city) + "/post";
}

std::string categoryPath(const Region& region, std::string_view city,
                         const CategoryEntry& category) {
    return postPath(region, city) + "/" + slugOf(category.category);
}

// Region and category are dereferenced unchecked, so both must be set.
std::string formPath(const Placement& at) {
    return categoryPath(*at.region, at.city, *at.category) + "/" + slugOf(at.subCategory);
}

} // namespace quillmoor::localsite
