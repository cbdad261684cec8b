/*
 * Turns the workbook name a user gives into one canonical path, and puts failures about workbook
 * files into words. Before opening, resolveWorkbookPath stats the name, throws an error fitted to
 * what it finds, and only then resolves it. After a failed save, both save functions first ask
 * saveBlocker for a cause on the disk and fall back to the caller's own detail when it finds none.
 */
#include "workbook_path.h"

#include "office_failures.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmoor::uno {

namespace {

// What the file system tells about a failed save: the folder gone, or the
// file or its folder read-only; nothing when it explains nothing.
std::optional<automation::AutomationError> saveBlocker(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return cannotSave(path, ": its folder no longer exists.");
    // access() also sees what stops root: read-only mounts and immutable files.
    const bool fileLocked = access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0;
    // A locked file is named before its folder, so when both refuse writing the message speaks of
    // the file. A file that does not exist is not locked; then only the folder counts.
    if (fileLocked || access(folder.c_str(), W_OK) != 0)
        return saveDenied(path,
                          std::string(fileLocked ? "the file" : "its folder") + " is read-only.");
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
    if (auto blocker = saveBlocker(path))
        return *blocker;
    return cannotSave(path, ": " + std::string(step) + " (" + std::strerror(error) + ").");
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
