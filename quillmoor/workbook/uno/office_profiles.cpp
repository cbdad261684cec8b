/*
 * Finds where office profiles and temporary files lie and which offices run, from environment
 * variables, the user database and a process tree such as /proc. Nothing is cached, so a later
 * call sees a changed environment or process list. The throwaway pattern and the check that
 * recognises its folders are built from the same constants and must change together. Profile
 * folders are compared as text, which is why they go through folderKey first.
 */
#include "office_profiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace quillmoor::uno {
namespace {

constexpr std::string_view kThrowawayPrefix = "quillmoor-office-";
constexpr std::size_t kUniqueLength = 6; // mkdtemp's XXXXXX
constexpr std::string_view kProfileArgument = "-env:UserInstallation=";
constexpr std::string_view kOfficeProgram = "soffice.bin";

// An unset variable and one set to nothing look the same to callers, so both lead to the fallback.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Our entry of the user database: login name and home folder.
std::pair<std::string, std::string> userEntry() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The call can return 0 and still leave `found` null when the user has no entry. The strings
    // it finds point into `buffer`, so they are copied out before that goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return {found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

std::string homeFolder() {
    if (std::string home = environment("HOME"); !home.empty())
        return home;
    return userEntry().second;
}

// A file that cannot be opened reads as empty, so a process already gone fails the name check in
// runningOffices.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string temporaryFolder() {
    const std::string folder = environment("TMPDIR");
    return folder.empty() ? "/tmp" : folder;
}

std::string hostName() {
    // Zero-filled and passed one byte short, so that a cut-off name still ends in a null.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::string loginName() {
    return userEntry().first;
}

std::string throwawayProfilePattern() {
    return temporaryFolder() + "/" + std::string(kThrowawayPrefix) +
           std::string(kUniqueLength, 'X');
}

// Looks at the spelling only, not at the disk. With `temporary` "/tmp/", the folder
// "/tmp/quillmoor-office-a1B2c3" passes: its parent is "/tmp", and its name has 17 + 6 = 23
// characters, the last six alphanumeric.
bool isThrowawayProfile(const std::string& folder, const std::string& temporary) {
    const std::filesystem::path path(folderKey(folder));
    const std::string name = path.filename().string();
    return path.parent_path().string() == folderKey(temporary) &&
           name.size() == kThrowawayPrefix.size() + kUniqueLength &&
           name.compare(0, kThrowawayPrefix.size(), kThrowawayPrefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kThrowawayPrefix.size()),
                       name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string defaultProfileDir() {
    std::string config = environment("XDG_CONFIG_HOME");
    std::error_code ignored;
    if (config.empty() || !std::filesystem::is_directory(config, ignored))
        config = homeFolder() + "/.config";
    return folderKey(config + "/libreoffice/4");
}

std::string folderKey(const std::string& folder) {
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    // "/a/./b/" normalises to "/a/b/", whose file name is empty, so the parent "/a/b" is taken.
    // "/" is its own parent and stays. Symbolic links are not resolved.
    if (path.has_parent_path() && path.filename().empty())
        path = path.parent_path();
    return path.string();
}

std::optional<std::vector<RunningOffice>> runningOffices(const std::string& procDir) {
    std::error_code error;
    std::filesystem::directory_iterator entries(procDir, error);
    if (error)
        return std::nullopt;
    std::vector<RunningOffice> offices;
    for (const auto& entry : entries) {
        const std::string pid = entry.path().filename().string();
        if (!isNumber(pid))
            continue;
        std::string name = fileText(entry.path() / "comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        // A zombie has an empty command line: that office is gone.
        const std::string commandLine = fileText(entry.path() / "cmdline");
        if (name != kOfficeProgram || commandLine.empty())
            continue;
        const RunningOffice office{static_cast<pid_t>(std::stol(pid)), std::nullopt};
        std::size_t found = 0;
        // Arguments are separated by null bytes; the last one may lack its own, and then ends with
        // the text.
        for (std::size_t start = 0; start < commandLine.size();) {
            std::size_t end = commandLine.find('\0', start);
            if (end == std::string::npos)
                end = commandLine.size();
            const std::string_view argument(commandLine.data() + start, end - start);
            if (argument.substr(0, kProfileArgument.size()) == kProfileArgument) {
                offices.push_back(office);
                offices.back().profileUrl = std::string(argument.substr(kProfileArgument.size()));
                ++found;
            }
            start = end + 1;
        }
        // An office without the argument still gets an entry, whose empty profileUrl stands for
        // the default profile.
        if (found == 0)
            offices.push_back(office);
    }
    return offices;
}

} // namespace quillmoor::uno
