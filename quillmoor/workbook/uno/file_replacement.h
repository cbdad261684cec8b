#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quillmoor::uno {

// Which file stands at a path, and as it was written: another program's save
// or a move gives another identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};
// Nothing when nothing is at `path`.
std::optional<FileIdentity> fileIdentity(const std::string& path);

struct ReplacementChecks {
    // What keeps the written copy from being whole; nothing when it is whole.
    std::function<std::optional<std::string>(const std::string& copy)> damage;
    // The file as we last read or wrote it: once another program has changed,
    // replaced or removed it, it is not replaced blindly.
    std::optional<FileIdentity> lastSeen;
};

// Replaces the file at `path` so that a crash at any moment leaves the old
// file or the new one on disk, never part of one: `writeCopy` writes the new
// content into the temporary file it is given, beside `path`; that file is
// synced, read back through `checks.damage`, gets the original's permission
// bits (and owner and group where the process may) and is renamed over
// `path`, and the folder is synced. A failure of a step raises
// saveStepFailure's error (70 for a read-only file or folder, 75 otherwise),
// a copy that is not whole saveIncomplete's; whatever `writeCopy` throws goes
// on to the caller. Either way the temporary file, and any office lock on it,
// is removed and the original left as it was. Returns the new file's identity.
FileIdentity replaceWholeFile(const std::string& path,
                              const std::function<void(const std::string& temporary)>& writeCopy,
                              const ReplacementChecks& checks = {});

} // namespace quillmoor::uno
