#include "flow_condition.h"

#include "page_text.h"

#include <algorithm>
#include <array>

namespace quillmoor {

bool conditionHolds(std::string_view value) {
    static constexpr std::array<std::string_view, 5> kNo{"no", "false", "0", "n", "-"};
    value = trimWhitespace(value);
    if (value.empty())
        return false;
    return std::none_of(kNo.begin(), kNo.end(),
                        [value](std::string_view no) { return equalIgnoringAsciiCase(value, no); });
}

} // namespace quillmoor
