#pragma once

#include <span>
#include <string>
#include <vector>

namespace quillmoor::uno {

// True when `file` starts as a compound document (the container of .xls
// files, and of .xlsx files once encrypted).
bool isCompoundFile(std::span<const unsigned char> file);

// The names of the streams a compound document holds, read from its
// directory; empty for anything else, or one whose directory cannot be
// followed.
std::vector<std::u16string> compoundStreamNames(std::span<const unsigned char> file);

} // namespace quillmoor::uno
