#pragma once

#include <string_view>

namespace quillmoor {

// Whether an `if:` value, its placeholders filled, reads as yes: anything but
// empty, "no", "false", "0", "n" or "-" (ignoring case and blanks around it).
bool conditionHolds(std::string_view value);

} // namespace quillmoor
