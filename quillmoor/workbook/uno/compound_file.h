#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::uno {

// True when `file` starts as a compound document (the container of .xls
// files, and of .xlsx files once encrypted).
bool isCompoundFile(std::span<const unsigned char> file);

// The names of the streams a compound document holds, read from its
// directory; empty for anything else, or one whose directory cannot be
// followed.
std::vector<std::u16string> compoundStreamNames(std::span<const unsigned char> file);

// What keeps `file` from being a whole compound document holding `stream`:
// a directory that cannot be followed to its end, no such stream, or one whose
// sectors run past the end of the file; nothing when it is whole.
std::optional<std::string> compoundStreamDamage(std::span<const unsigned char> file,
                                                std::u16string_view stream);

} // namespace quillmoor::uno
