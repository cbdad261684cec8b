#include "workbook_path.h"

#include "office_failures.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmoor::uno {

namespace {

// Room a store needs beside the workbook: its new copy while the old one
// stands, and some for what the office writes meanwhile.
constexpr off_t kStoreMargin = 16 * 1024;

// The lack of room that `error` (an errno value) names; nothing for other errors.
std::optional<std::string> spaceLackOf(int error) {
    if (error == ENOSPC)
        return "no space left on the disk holding it";
    if (error == EDQUOT)
        return "the disk quota for the folder holding it is used up";
    return std::nullopt;
}

// Whether the disk holding `path` has room for another copy of it: a file of
// that size is set aside beside it and removed again. A store can fail for
// want of space without saying so (the office then writes part of a file),
// and quotas do not show in the free space a file system reports.
std::optional<std::string> spaceLack(const std::string& path) {
    const std::filesystem::path file(path);
    struct stat info {};
    const off_t size = stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    std::string probe = (file.parent_path() / ".quillmoor-space-XXXXXX").string();
    const int descriptor = mkostemp(probe.data(), O_CLOEXEC);
    if (descriptor < 0)
        return spaceLackOf(errno);
    const int error = posix_fallocate(descriptor, 0, size + size + kStoreMargin);
    close(descriptor);
    unlink(probe.c_str());
    return spaceLackOf(error);
}

// What the file system tells about a failed save: the folder gone, the file
// or its folder read-only, or no room for a copy; nothing when it explains nothing.
std::optional<automation::AutomationError> saveBlocker(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return cannotSave(path, ": its folder no longer exists.");
    // access() also sees what stops root: read-only mounts and immutable files.
    const bool fileLocked = access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0;
    if (fileLocked || access(folder.c_str(), W_OK) != 0)
        return saveDenied(path,
                          std::string(fileLocked ? "the file" : "its folder") + " is read-only.");
    if (auto lack = spaceLack(path))
        return cannotSave(path, ": " + *lack + ".");
    return std::nullopt;
}

} // namespace

automation::AutomationError saveFailure(const std::string& path, const std::string& detail) {
    if (auto blocker = saveBlocker(path))
        return *blocker;
    return cannotSave(path, " (the office reports: " + detail + ").");
}

automation::AutomationError saveStepFailure(const std::string& path, std::string_view step,
                                            int error) {
    if (auto lack = spaceLackOf(error))
        return cannotSave(path, ": " + *lack + ".");
    if (auto blocker = saveBlocker(path))
        return *blocker;
    return cannotSave(path, ": " + std::string(step) + " (" + std::strerror(error) + ").");
}

automation::AutomationError saveIncomplete(const std::string& path, const std::string& damage) {
    if (auto blocker = saveBlocker(path))
        return *blocker;
    return cannotSave(path, ": the office wrote an incomplete copy (" + damage + ").");
}

automation::AutomationError saveChangedElsewhere(const std::string& path, std::string_view what,
                                                 std::string_view left) {
    return cannotSave(path, ": it " + std::string(what) +
                                " since this program last read or wrote it, so " +
                                std::string(left) + ".");
}

// Stops at the first file that cannot be read and gives its full path; one that exists but is
// unreadable counts as lacking too.
std::optional<std::string> missingOfficeFiles(const std::string& programDir) {
    for (const char* name : {"fundamentalrc", "types.rdb", "types/offapi.rdb"}) {
        const std::string file = programDir + "/" + name;
        if (access(file.c_str(), R_OK) != 0)
            return file;
    }
    return std::nullopt;
}

std::string resolveWorkbookPath(const std::string& path) {
    if (path.empty())
        throw badFileName("no workbook file was given.");
    // The C calls below stop at the first NUL, so 'a.xls', NUL, 'x' would be looked up as 'a.xls',
    // another name than the one given.
    if (path.find('\0') != std::string::npos) {
        std::string shown = path;
        std::replace(shown.begin(), shown.end(), '\0', '?');
        throw badFileName(quotedName(shown) + " holds a NUL character.");
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // Copied at once, because later calls may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw workbookNotFound(path);
        if (error == EACCES)
            throw permissionDenied(quotedName(path) + " cannot be reached.");
        if (error == ENAMETOOLONG)
            throw badFileName(quotedName(path) + " is too long.");
        throw cannotReach(path, std::strerror(error));
    }
    if (S_ISDIR(info.st_mode))
        throw notAFile(path, " is a folder, not a workbook file.");
    if (!S_ISREG(info.st_mode))
        throw notAFile(path, " is not a plain file, so not a workbook.");
    // One name per file, so a symlink or a relative name finds a workbook already open.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        throw cannotReach(path, std::strerror(errno));
    // The returned string copies the name before resolved frees realpath's buffer.
    return resolved.get();
}

} // namespace quillmoor::uno
