#pragma once

#include <cstddef>
#include <string_view>

namespace quarto::setup {

// unixODBC's ini library holds one line as at most 999 bytes: it reads the file
// through a 1000-byte line buffer (INI_MAX_LINE), splitting a longer line into
// a cut value and a stray line, and copies a value of 1000 bytes or more into
// its 1000-byte field with no closing NUL, so that it reads on past the end.
inline constexpr std::size_t kIniLineMax = 999;

// The longest value the file holds whole on a "KEY=VALUE" line.
constexpr std::size_t IniValueMax(std::string_view key) {
    return key.size() < kIniLineMax ? kIniLineMax - key.size() - 1 : 0;
}

} // namespace quarto::setup
