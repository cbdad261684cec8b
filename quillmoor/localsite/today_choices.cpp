#include "today_choices.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {

using namespace std::string_view_literals;

// Some areas ask for a sub-area and some don't, so a client meets both.
constexpr std::array kAreasWithSubareas = {"Texas"sv, "California"sv, "New York"sv};

// Types without a group stay on the page: a client must pick its type by label.
constexpr std::array<PostingType, 7> kPostingTypes = {{
    {"jo", "job offered", {}, {}, 0},
    {"ho", "housing offered", {}, {}, 0},
    {"fso", "for sale by owner", "for sale / wanted", " - by owner", 100},
    {"fsd", "for sale by dealer", "for sale / wanted", " - by dealer", 200},
    {"so", "service offered", "services offered", {}, 300},
    {"com", "community", "community", {}, 400},
    {"ev", "event / class", {}, {}, 0},
}};

// "new" is also in "like new": a client must prefer the equal word.
constexpr std::array<Condition, 6> kConditions = {{
    {"10", "new"},
    {"20", "like new"},
    {"30", "excellent"},
    {"40", "good"},
    {"50", "fair"},
    {"60", "salvage"},
}};

} // namespace

int areaNumber(const Region& area) {
    const auto all = regions();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Region& r) { return &r == &area; });
    return found == all.end() ? 0 : static_cast<int>(found - all.begin()) + 1;
}

const Region* areaByNumber(std::string_view number) {
    for (const auto& area : regions())
        if (std::to_string(areaNumber(area)) == number)
            return &area;
    return nullptr;
}

bool hasSubareas(const Region& area) {
    return std::find(kAreasWithSubareas.begin(), kAreasWithSubareas.end(), area.name) !=
           kAreasWithSubareas.end();
}

std::span<const PostingType> postingTypes() {
    return kPostingTypes;
}

const PostingType* postingTypeById(std::string_view id) {
    const auto found = std::find_if(kPostingTypes.begin(), kPostingTypes.end(),
                                    [&](const PostingType& t) { return t.id == id; });
    return found == kPostingTypes.end() ? nullptr : &*found;
}

std::vector<TodayCategory> categoriesOf(const PostingType& type) {
    std::vector<TodayCategory> out;
    if (type.group.empty())
        return out;
    int id = type.firstId;
    for (const std::string_view sub : subCategoriesOf(type.group))
        out.push_back({id++, std::string(sub) + std::string(type.labelSuffix)});
    return out;
}

std::span<const Condition> conditions() {
    return kConditions;
}

} // namespace quillmoor::localsite
