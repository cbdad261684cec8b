#pragma once

#include "site_map.h"
#include "text.h"

#include <cstdint>
#include <string_view>

namespace quillmoor::localsite {

// The other site's pages in order, then the page an ad ends on. Each is
// `/place/KEY/NAME`.
enum class OtherStep {
    Where,
    Kind,
    Details,
    Photos,
    Review,
    Done,
};

// Where one session of the other site's pages stands.
struct OtherProgress {
    OtherStep step = OtherStep::Where;
    const Region* region = nullptr;
    std::string_view town{};
    std::string_view kind{};
    FormFields details{};     // the details form as last sent, in the order received
    std::uint64_t number = 0; // the ad's number once published
};

} // namespace quillmoor::localsite
