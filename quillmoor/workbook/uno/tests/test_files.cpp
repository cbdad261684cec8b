/*
 * Gives the tests temporary folders, shell commands and whole-file reading. runFixtures and
 * setImmutable build command lines for runCommand, which the shell interprets, so paths have to go
 * through shellWord first.
 */
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace quillmoor::uno::testing {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX");
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string shellWord(const std::string& text) {
    std::string word = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and reopens it: O'Brien becomes 'O'\''Brien'.
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string runCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // Reads to the end before pclose, so the command is not cut off while still writing.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    const int result = pclose(pipe);
    // A command ended by a signal has no exit code and gives -1, like a pipe that could not be
    // opened.
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string runFixtures(const std::string& arguments) {
    int status = 0;
    const std::string output = runCommand(
        std::string(QUILL_PYTHON) + " " + QUILL_FIXTURES_SCRIPT + " " + arguments, status);
    EXPECT_EQ(status, 0) << "workbook_fixtures.py " << arguments;
    return output;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    // Reads until the end without asking for a size, which /proc files give as 0. A file that
    // cannot be opened yields an empty string.
    content << in.rdbuf();
    return content.str();
}

bool setImmutable(const std::string& path, bool on) {
    int status = 0;
    runCommand(std::string("chattr ") + (on ? "+i " : "-i ") + shellWord(path) + " 2>/dev/null",
               status);
    return status == 0;
}

} // namespace quillmoor::uno::testing
