#pragma once

#include <string>

namespace quillmoor::uno {

// The absolute, symlink-free name of the workbook file at `path` (relative
// names count from the working folder). Raises SpreadsheetError when there is
// no name, nothing at that place, or something that is not a plain file.
std::string resolveWorkbookPath(const std::string& path);

// `path` in quotes for messages, so blanks at either end show.
std::string quotedName(const std::string& path);

} // namespace quillmoor::uno
