#include "flow_condition.h"

#include "page_text.h"

#include <algorithm>
#include <array>

namespace quillmoor {

bool conditionHolds(std::string_view value) {
    static constexpr std::array<std::string_view, 5> kNo{"no", "false", "0", "n", "-"};
    // Blanks as a cell holds them: spaces, tabs and line breaks.
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    value = value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
    return std::none_of(kNo.begin(), kNo.end(),
                        [value](std::string_view no) { return equalIgnoringAsciiCase(value, no); });
}

} // namespace quillmoor
