#pragma once

#include <optional>
#include <string>

namespace quillmoor::uno {

// Reads every member of the zip archive at `path` (an .xlsx or .ods) and
// checks its size and CRC, and that the XML parts are well-formed XML. The
// office loads a workbook with a damaged member as an empty or partial one
// without a word, and saving that would overwrite the user's file with less
// than it held. Returns what is wrong, or nothing
// for an intact archive, a file that is not a zip archive, or one it cannot
// judge (zip64, encrypted or unusual members).
std::optional<std::string> findZipDamage(const std::string& path);

} // namespace quillmoor::uno
