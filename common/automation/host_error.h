#pragma once

#include <cstdint>
#include <string_view>

namespace automation {

// The automation host's run-time errors that the suite raises, by the numbers
// its clients know them by.
enum class HostError : std::int32_t {
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    BadFileName = 52,
    FileNotFound = 53,
    PermissionDenied = 70,
    PathFileAccess = 75,
    ObjectNotSet = 91,
    InvalidFileFormat = 321,
    CannotCreateObject = 429,
    NoSuchMember = 438,
    EntryPointNotFound = 453,
    ServerUnavailable = 462,
    ApplicationDefined = 1004,
};

constexpr std::int32_t numberOf(HostError error) {
    return static_cast<std::int32_t>(error);
}

// The host's own description of `error`.
std::string_view standardText(HostError error);

} // namespace automation
