#pragma once

#include <filesystem>
#include <string>

namespace quillmoor::uno::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// `text` as one shell word, whatever it holds.
std::string shellWord(const std::string& text);

// Runs `command` through the shell; its standard output, and the exit code in `status`.
std::string runCommand(const std::string& command, int& status);

// Runs the fixture script (Debian's python3) with `arguments`; fails the test on error.
std::string runFixtures(const std::string& arguments);

std::string readFile(const std::string& path);

// Sets or clears the immutable attribute (chattr), which stops even root from
// writing; false where the file system cannot do it.
bool setImmutable(const std::string& path, bool on);

} // namespace quillmoor::uno::testing
