#pragma once

#include <cstdint>

namespace tessel {

// Each filter returns the key code when the key is allowed, else 0.
std::int16_t AllowOnlyNumric(std::int16_t keyAscii);
std::int16_t AllowPhoneNos(std::int16_t keyAscii);

} // namespace tessel
