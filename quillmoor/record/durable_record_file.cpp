/*
 * Appends record lines to a file on disk, syncing each one, and reads them back. The first append
 * opens the descriptor, making the file if need be, and later appends reuse it until the object is
 * destroyed. readLines opens the file on its own and needs no earlier append. A failed write or
 * sync comes out as RecordError.
 */
#include "durable_record_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmoor {
namespace {

// Lines longer than this are no record of ours: they are skipped unread.
constexpr std::size_t kLongestLine = 64 * 1024;

[[noreturn]] void raise(const std::string& what) {
    throw RecordError(what + ": " + std::strerror(errno));
}

// A new file's name is kept in its folder, so syncing the file alone may not save the name from a
// sudden stop. The path is made absolute first because a bare name such as "run.jsonl" has no
// parent folder.
void syncFolderOf(const std::string& path) {
    const auto folder = std::filesystem::absolute(path).parent_path();
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        raise("cannot open its folder");
    const int synced = ::fsync(descriptor);
    ::close(descriptor);
    if (synced != 0)
        raise("cannot sync its folder");
}

} // namespace

DurableRecordFile::DurableRecordFile(std::string path) : path_(std::move(path)) {}

void DurableRecordFile::openForAppending() {
    // Asked before the open, since O_CREAT makes the file and it would then exist either way.
    const bool existed = ::access(path_.c_str(), F_OK) == 0;
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0)
        raise("cannot open it");
    if (!existed)
        syncFolderOf(path_);
    // A line torn by a sudden stop is closed, so the next one starts on a line of its own.
    struct stat status {};
    // Starts as a line end so that an empty file, or one whose last byte cannot be read, gets no
    // extra one.
    char last = '\n';
    if (::fstat(descriptor_, &status) == 0 && status.st_size > 0) {
        // The appending descriptor is write-only, so reading the last byte needs a second one.
        const int reader = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0) {
            if (::pread(reader, &last, 1, status.st_size - 1) != 1)
                last = '\n';
            ::close(reader);
        }
    }
    if (last != '\n' && ::write(descriptor_, "\n", 1) != 1)
        raise("cannot write it");
}

DurableRecordFile::~DurableRecordFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void DurableRecordFile::append(const std::string& line) {
    if (descriptor_ < 0)
        openForAppending();
    const std::string whole = line + "\n";
    std::size_t written = 0;
    // A write may take fewer bytes than asked, so the rest goes out in further rounds; one
    // interrupted by a signal is tried again.
    while (written < whole.size()) {
        const ssize_t count = ::write(descriptor_, whole.data() + written, whole.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            raise("cannot write it");
        written += static_cast<std::size_t>(count);
    }
    if (::fdatasync(descriptor_) != 0)
        raise("cannot sync it");
}

std::vector<std::string> DurableRecordFile::readLines() {
    if (::access(path_.c_str(), F_OK) != 0)
        return {}; // no row has ended yet
    std::ifstream file(path_, std::ios::binary);
    if (!file)
        raise("cannot read it");
    std::vector<std::string> lines;
    std::string line;
    char c = 0;
    bool tooLong = false;
    while (file.get(c)) {
        if (c != '\n') {
            // A line of exactly 65536 characters is still kept. One more character marks it too
            // long, and the rest is read without being stored.
            if (line.size() < kLongestLine)
                line += c;
            else
                tooLong = true;
            continue;
        }
        if (!tooLong)
            lines.push_back(line);
        line.clear();
        tooLong = false;
    }
    if (!line.empty() && !tooLong)
        lines.push_back(line); // a last line without its end: torn, kept for the reader to refuse
    return lines;
}

} // namespace quillmoor
