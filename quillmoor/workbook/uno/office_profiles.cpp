/*
 * Works out which profile folders offices use and which offices run on this machine. Folder paths
 * go through folderKey before they are compared, so that two spellings of one folder match as
 * text. The throwaway name is built in throwawayProfilePattern and recognised again in
 * isThrowawayProfile, from the same constants. Running offices are found by walking a proc
 * directory and reading each process's name and command line. Most lookups answer a failure with
 * an empty string or nothing instead of throwing.
 */
#include "office_profiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace quillmoor::uno {
namespace {

// Shared by the pattern that names new throwaway folders and the test that recognises them: after
// a change, folders made under the old prefix no longer count as throwaway.
constexpr std::string_view kThrowawayPrefix = "quillmoor-office-";
constexpr std::size_t kUniqueLength = 6; // mkdtemp's XXXXXX
constexpr std::string_view kProfileArgument = "-env:UserInstallation=";
constexpr std::string_view kOfficeProgram = "soffice.bin";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Our entry of the user database: login name and home folder.
std::pair<std::string, std::string> userEntry() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. The
    // strings it finds lie in `buffer` and are copied out before that goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return {found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

std::string homeFolder() {
    // HOME wins over the user database, so a caller's changed environment moves the default
    // profile too.
    if (std::string home = environment("HOME"); !home.empty())
        return home;
    return userEntry().second;
}

bool isNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Reads to the end in chunks because files under /proc report no useful size beforehand. An empty
// result can mean an empty file, one that cannot be opened, or a read that failed midway.
std::string processFileText(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            text.clear(); // gone mid-read: what was read is not the whole
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

std::optional<std::string> officeVersion(const std::string& programDir) {
    std::ifstream in(std::filesystem::path(programDir) / "bootstraprc");
    constexpr std::string_view kKey = "ProductKey=";
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(kKey))
            continue;
        // A line "ProductKey=LibreOffice 24.2" gives "24.2". With no blank in the line,
        // find_last_of gives npos, which plus 1 wraps to 0: the whole line is taken and fails the
        // number test below. The first ProductKey line decides; later ones are not read.
        const std::string version = line.substr(line.find_last_of(' ') + 1);
        const std::size_t dot = version.find('.');
        const bool majorMinor = dot != std::string::npos && dot > 0 && dot + 1 < version.size() &&
                                isNumber(version.substr(0, dot)) &&
                                isNumber(version.substr(dot + 1));
        return majorMinor ? std::optional(version) : std::nullopt;
    }
    return std::nullopt;
}

void seedNewProfile(const std::string& folder, const std::string& version) {
    const std::filesystem::path user = std::filesystem::path(folder) / "user";
    std::error_code error;
    // False also when the folder already exists, so a profile that has been used is never written
    // to.
    if (!std::filesystem::create_directories(user, error))
        return; // there already, or not to be made: the office sees to it
    // "x": a file that appeared meanwhile is the office's own.
    std::FILE* out = std::fopen((user / "registrymodifications.xcu").c_str(), "wx");
    if (!out)
        return;
    const std::string settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
        "oor:op=\"fuse\"><value>" +
        version + "</value></prop></item>\n</oor:items>\n";
    // Half written, the office reads no settings and starts all the same.
    std::fwrite(settings.data(), 1, settings.size(), out);
    std::fclose(out);
}

std::string temporaryFolder() {
    const std::string folder = environment("TMPDIR");
    return folder.empty() ? "/tmp" : folder;
}

std::string hostName() {
    // Zero-filled and passed one byte short, so the name ends in a null even where gethostname
    // cuts it off.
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

bool isThrowawayProfile(const std::string& folder, const std::string& temporary) {
    const std::filesystem::path path(folderKey(folder));
    const std::string name = path.filename().string();
    // Must sit directly in the temporary folder and match the whole pattern: the 17-character
    // prefix plus 6 letters or digits, 23 in all. A deeper folder or a longer name is not taken
    // for ours.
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
    // A config folder that is set but does not exist counts as unset.
    if (config.empty() || !std::filesystem::is_directory(config, ignored))
        config = homeFolder() + "/.config";
    return folderKey(config + "/libreoffice/4");
}

std::string folderKey(const std::string& folder) {
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    // A normalised "/tmp/a/" keeps its last slash and so has an empty file name; its parent is
    // "/tmp/a". The root "/" is its own parent and stays. Only the text is worked on: symbolic
    // links are not resolved.
    if (path.has_parent_path() && path.filename().empty())
        path = path.parent_path();
    return path.string();
}

std::optional<std::vector<RunningOffice>> runningOffices(const std::string& procDir) {
    std::error_code error;
    std::filesystem::directory_iterator entries(procDir, error);
    // Nothing means the processes could not be listed, which a caller must not take for the empty
    // list, where no office runs.
    if (error)
        return std::nullopt;
    std::vector<RunningOffice> offices;
    for (const auto& entry : entries) {
        const std::string pid = entry.path().filename().string();
        if (!isNumber(pid))
            continue;
        // The kernel ends comm with a newline, which would spoil the comparison with the program
        // name.
        std::string name = processFileText(entry.path() / "comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        // A zombie has an empty command line: that office is gone.
        const std::string commandLine = processFileText(entry.path() / "cmdline");
        if (name != kOfficeProgram || commandLine.empty())
            continue;
        const RunningOffice office{static_cast<pid_t>(std::stol(pid)), std::nullopt};
        std::size_t found = 0;
        // Arguments in cmdline are each ended by a null byte; a last one without it runs to the
        // end of the text.
        for (std::size_t start = 0; start < commandLine.size();) {
            std::size_t end = commandLine.find('\0', start);
            if (end == std::string::npos)
                end = commandLine.size();
            const std::string_view argument(commandLine.data() + start, end - start);
            if (argument.substr(0, kProfileArgument.size()) == kProfileArgument) {
                // Each profile argument adds an entry, so one process may appear several times
                // under the same pid, and every profile it names is reported.
                offices.push_back(office);
                offices.back().profileUrl = std::string(argument.substr(kProfileArgument.size()));
                ++found;
            }
            start = end + 1;
        }
        // An office started without the argument is still listed, its profile left unknown.
        if (found == 0)
            offices.push_back(office);
    }
    return offices;
}

} // namespace quillmoor::uno
