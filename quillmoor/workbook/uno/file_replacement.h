#pragma once

#include <functional>
#include <string>

namespace quillmoor::uno {

// Replaces the file at `path` so that a crash at any moment leaves the old
// file or the new one on disk, never part of one: `writeCopy` writes the new
// content into the temporary file it is given, beside `path`; that file gets
// the original's permission bits (and owner and group where the process may),
// is synced and renamed over `path`, and the folder is synced. A failure of a
// step raises saveStepFailure's error (70 for a read-only file or folder, 75
// otherwise); whatever `writeCopy` throws goes on to the caller. Either way
// the temporary file is removed and the original left as it was.
void replaceWholeFile(const std::string& path,
                      const std::function<void(const std::string& temporary)>& writeCopy);

} // namespace quillmoor::uno
