#include "file_replacement.h"

#include "office_lock.h"
#include "workbook_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmoor::uno {
namespace {

// Hidden, and unlike the office's own ".~lock.NAME#" beside it.
constexpr std::string_view kMarker = ".quillmoor-save-";
constexpr std::string_view kUnique = "XXXXXX";

std::string temporaryPattern(const std::filesystem::path& file) {
    std::string name = "." + file.filename().string() + std::string(kMarker) + std::string(kUnique);
    if (name.size() > NAME_MAX)
        name = std::string(kMarker) + std::string(kUnique);
    return (file.parent_path() / name).string();
}

// Removed with the object unless it took the original's place. An office
// that failed to store into it can leave its own lock on it: that goes too.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path)
        : path_(std::move(path)), officeLock_(officeLockPath(path_)) {}
    ~TemporaryFile() {
        remove();
        unlink(officeLock_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }
    void remove() {
        if (!path_.empty())
            unlink(path_.c_str());
        path_.clear();
    }

private:
    std::string path_;
    std::string officeLock_;
};

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

[[noreturn]] void fail(const std::string& path, std::string_view step, int error) {
    throw saveStepFailure(path, step, error);
}

void takeOverAttributes(const std::string& path, int copy, const struct stat& original) {
    // Only a privileged process may give a file away; the group alone may still be ours to set.
    if (fchown(copy, original.st_uid, original.st_gid) != 0 &&
        fchown(copy, static_cast<uid_t>(-1), original.st_gid) != 0) {
        // The new file stays ours, as a file written anew would be.
    }
    // After the owner: changing it clears the set-id bits.
    if (fchmod(copy, original.st_mode & 07777) != 0)
        fail(path, "the new copy cannot take the file's permissions", errno);
}

FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Refuses to replace a file that another program changed since we last saw it.
void checkUnchanged(const std::string& path, const std::optional<FileIdentity>& lastSeen) {
    if (!lastSeen)
        return;
    const std::optional<FileIdentity> now = fileIdentity(path);
    // Its folder gone with it: that is what the failure says.
    if (!now && !std::filesystem::is_directory(std::filesystem::path(path).parent_path()))
        fail(path, "its folder is gone", ENOENT);
    if (!now)
        throw saveChangedElsewhere(path, "was removed or moved away", "it is not written again");
    if (*now != *lastSeen)
        throw saveChangedElsewhere(path, "was changed by another program",
                                   "it is left as that program wrote it");
}

} // namespace

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

FileIdentity replaceWholeFile(const std::string& path,
                              const std::function<void(const std::string& temporary)>& writeCopy,
                              const ReplacementChecks& checks) {
    const std::filesystem::path file(path);
    checkUnchanged(path, checks.lastSeen);
    struct stat original {};
    const bool exists = stat(path.c_str(), &original) == 0;
    // Renaming would replace a file we may not write; that is a refusal, as writing it would be.
    if (exists && access(path.c_str(), W_OK) != 0)
        fail(path, "the file cannot be written", errno);

    std::string name = temporaryPattern(file);
    const int created = mkostemp(name.data(), O_CLOEXEC);
    if (created < 0)
        fail(path, "no temporary file can be made beside it", errno);
    close(created);
    TemporaryFile temporary(name);

    writeCopy(temporary.path());

    // Opened anew: the writer may have put a new file in the temporary one's place.
    const Descriptor copy(open(temporary.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (copy.get() < 0)
        fail(path, "the new copy cannot be opened", errno);
    if (fsync(copy.get()) != 0)
        fail(path, "the new copy cannot be synced", errno);
    if (checks.damage)
        if (std::optional<std::string> damage = checks.damage(temporary.path())) {
            // Gone before the cause is sought: it holds space the cause may be the lack of.
            temporary.remove();
            throw saveIncomplete(path, *damage);
        }
    if (exists)
        takeOverAttributes(path, copy.get(), original);
    struct stat written {};
    if (fstat(copy.get(), &written) != 0)
        fail(path, "the new copy cannot be read", errno);
    // As late as can be: another program may have saved it while the copy was written.
    checkUnchanged(path, checks.lastSeen);
    if (rename(temporary.path().c_str(), path.c_str()) != 0)
        fail(path, "the new copy cannot take the file's place", errno);
    temporary.keep();

    // The rename itself lasts only once the folder is on disk.
    const Descriptor folder(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || fsync(folder.get()) != 0)
        fail(path, "its folder cannot be synced", errno);
    return identityOf(written);
}

} // namespace quillmoor::uno
