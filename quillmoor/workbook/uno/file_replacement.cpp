#include "file_replacement.h"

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

// Removed with the object unless it took the original's place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty())
            unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::string path_;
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

} // namespace

void replaceWholeFile(const std::string& path,
                      const std::function<void(const std::string& temporary)>& writeCopy) {
    const std::filesystem::path file(path);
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
    if (exists)
        takeOverAttributes(path, copy.get(), original);
    if (fsync(copy.get()) != 0)
        fail(path, "the new copy cannot be synced", errno);
    if (rename(temporary.path().c_str(), path.c_str()) != 0)
        fail(path, "the new copy cannot take the file's place", errno);
    temporary.keep();

    // The rename itself lasts only once the folder is on disk.
    const Descriptor folder(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || fsync(folder.get()) != 0)
        fail(path, "its folder cannot be synced", errno);
}

} // namespace quillmoor::uno
