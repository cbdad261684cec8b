#pragma once

#include <span>
#include <string_view>

namespace quillmoor {

// The fixed list of sub-categories for each ad category, in the order they are
// added to the sub-category box. Categories are matched in lower case.
struct CategoryEntry {
    std::string_view category;
    std::span<const std::string_view> subCategories;
};

std::span<const CategoryEntry> subCategoryTable();

// The sub-categories of `category` (compared in lower case), or none.
std::span<const std::string_view> subCategoriesOf(std::string_view category);

} // namespace quillmoor
