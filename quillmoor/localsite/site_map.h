#pragma once

#include "sub_category_table.h"

#include <span>
#include <string_view>

namespace quillmoor::localsite {

struct Region {
    std::string_view name;
    std::string_view country;
    std::span<const std::string_view> cities;
};

// Regions in the order the home page lists them. No name is a substring of a
// link text that comes before it on its page: the desktop program follows the
// first link whose markup contains the name.
std::span<const Region> regions();

// Lookups by URL slug; nullptr when there is no such place or category.
const Region* regionBySlug(std::string_view slug);
const std::string_view* cityBySlug(const Region& region, std::string_view slug);
const CategoryEntry* categoryBySlug(std::string_view slug);
const std::string_view* subCategoryBySlug(const CategoryEntry& category, std::string_view slug);

} // namespace quillmoor::localsite
