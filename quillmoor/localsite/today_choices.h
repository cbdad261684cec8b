#pragma once

#include "site_map.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// What today's choice pages offer, as tables. Areas are the site's regions;
// the sub-areas of those that have them are the region's cities.

// The region's number on the area page (1 up, in the home page's order), or 0.
int areaNumber(const Region& area);
const Region* areaByNumber(std::string_view number);
bool hasSubareas(const Region& area);

// One kind of posting on the type page. Kinds without a group take no ads here.
struct PostingType {
    std::string_view id; // the radio's value
    std::string_view label;
    std::string_view group;       // the sub-category table's category; empty: none
    std::string_view labelSuffix; // after each sub-category: " - by owner"
    int firstId;                  // the first category's number
};

std::span<const PostingType> postingTypes();
const PostingType* postingTypeById(std::string_view id);

struct TodayCategory {
    int id;
    std::string label;
};

// The categories the type offers, numbered from its firstId in table order.
std::vector<TodayCategory> categoriesOf(const PostingType& type);

// The edit form's condition: the value sent and the word shown.
struct Condition {
    std::string_view value;
    std::string_view word;
};

std::span<const Condition> conditions();

} // namespace quillmoor::localsite
