#pragma once

#include <string>
#include <string_view>

namespace tessel {

// Every carriage return becomes two spaces; a CR LF pair becomes exactly two
// spaces. A text over 32,767 code units, or a carriage return at working
// position 32,766 or later, raises the overflow error (positions are 16-bit).
std::u16string RemoveEnters(std::u16string_view strString);

} // namespace tessel
