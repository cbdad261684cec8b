#pragma once

#include "site_map.h"

#include <span>
#include <string_view>

namespace quillmoor::localsite {

// What the other site's choice pages offer. Regions go by the numbers today's
// area page gives them (areaNumber); towns and kinds by their place in their
// list, from 1.

// The kinds of item the other site takes: the for-sale sub-categories, in table order.
std::span<const std::string_view> kindsOffered();

// The name at place `number` (from 1, as the page writes it) of `names`, or nullptr.
const std::string_view* numbered(std::span<const std::string_view> names, std::string_view number);

} // namespace quillmoor::localsite
