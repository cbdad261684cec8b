#pragma once

#include <cstdint>

namespace quillmoor::uno {

// The automation host's run-time error numbers, so the program's messages
// ("Error! N description") read as its users know them.
inline constexpr std::int32_t kInvalidArgument = 5;
inline constexpr std::int32_t kSubscriptOutOfRange = 9;
inline constexpr std::int32_t kBadFileName = 52;
inline constexpr std::int32_t kFileNotFound = 53;
inline constexpr std::int32_t kPermissionDenied = 70;
inline constexpr std::int32_t kPathAccessError = 75;
inline constexpr std::int32_t kInvalidFileFormat = 321;
inline constexpr std::int32_t kCannotReachApplication = 429;
inline constexpr std::int32_t kApplicationGone = 462;
inline constexpr std::int32_t kApplicationError = 1004;

} // namespace quillmoor::uno
