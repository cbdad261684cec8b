#pragma once

#include "page_writer.h"
#include "site_map.h"
#include "text.h"

#include <string>
#include <string_view>

namespace quillmoor::localsite {

// The pages that lead from the home page down to an ad form.
std::string homePage(const PageWriter& w);
std::string regionPage(const PageWriter& w, const Region& region);
std::string cityPage(const PageWriter& w, const Region& region, std::string_view city,
                     bool withFrames);
// The city's "search" or "events" page, which finds nothing.
std::string cityStubPage(const PageWriter& w, const Region& region, std::string_view city,
                         std::string_view what, const FormFields& query);
// "what type of posting is this": one link per category.
std::string categoryPage(const PageWriter& w, const Region& region, std::string_view city,
                         bool withFrames);
std::string subCategoryPage(const PageWriter& w, const Region& region, std::string_view city,
                            const CategoryEntry& category);

} // namespace quillmoor::localsite
