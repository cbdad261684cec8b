#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quillmoor {

// The flows shipped with the program, as their files read ("classic", the
// default, and "today"); compiled in, so the default needs no file.
std::span<const std::string_view> builtinFlowNames();
std::optional<std::string_view> builtinFlowText(std::string_view name);

} // namespace quillmoor
