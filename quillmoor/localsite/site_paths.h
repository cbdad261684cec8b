#pragma once

#include "site_map.h"

#include <string>
#include <string_view>

namespace quillmoor::localsite {

// Where an ad goes: region, city, category and sub-category, all known.
struct Placement {
    const Region* region = nullptr;
    std::string_view city;
    const CategoryEntry* category = nullptr;
    std::string_view subCategory;
};

// Paths of the site's pages, from the slugs of the names: "/texas/austin/post".
std::string regionPath(const Region& region);
std::string cityPath(const Region& region, std::string_view city);
std::string postPath(const Region& region, std::string_view city);
std::string categoryPath(const Region& region, std::string_view city,
                         const CategoryEntry& category);
// The ad form's page; the posting steps hang below it.
std::string formPath(const Placement& at);

} // namespace quillmoor::localsite
