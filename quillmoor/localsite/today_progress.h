#pragma once

#include "site_map.h"
#include "text.h"
#include "today_choices.h"

#include <cstdint>
#include <string>

namespace quillmoor::localsite {

// Today's pages in order, then the pages a posting ends on. Each is `s=NAME`
// on the session's address.
enum class TodayStep {
    CopyFromAnother,
    Area,
    Subarea,
    Type,
    Category,
    Edit,
    GeoVerify,
    EditImage,
    Preview,
    Posted,
    MailLoop,
    PostCount,
};

// What the choice pages settled; copied by a returning user's "continue".
struct TodayChoices {
    const Region* area = nullptr;
    std::string_view subarea; // empty for an area without sub-areas
    const PostingType* type = nullptr;
    int categoryId = 0;
    std::string category; // the category's label
};

// Where one session of today's pages stands.
struct TodayProgress {
    TodayStep step = TodayStep::Area;
    TodayChoices choices{};
    FormFields edit{};          // the edit form as last accepted
    std::string mapAnswer = {}; // the map page's button: continue, keep_old_area, area_change_ok
    std::string address = {};   // the posting's address once published
    // The published posting an edit from its manage page changes in place; 0: a new posting.
    std::uint64_t editing = 0;
};

} // namespace quillmoor::localsite
