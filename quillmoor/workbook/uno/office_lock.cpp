/*
 * Finds, reads and judges the lock file an office keeps beside a document. parseOfficeLock turns
 * the file's text into an entry; lockNamesProfile compares that entry by profile URL, and
 * isStaleLockOfOurs weighs one against facts its caller has gathered. Nothing here removes a lock
 * or looks for running offices itself.
 */
#include "office_lock.h"

#include "office_profiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillmoor::uno {
namespace {

constexpr std::size_t kFields = 5;

// The office may write the host name it found through DNS ("vm.example.org")
// where gethostname() gives the bare name ("vm").
bool sameHost(const std::string& written, const std::string& ours) {
    // The dot belongs to the compared prefix: "vm" accepts "vm.example.org" but not
    // "vm2.example.org". Once our own name has a dot, only an exact match counts.
    return written == ours || (ours.find('.') == std::string::npos &&
                               written.compare(0, ours.size() + 1, ours + ".") == 0);
}

} // namespace

std::string officeLockPath(const std::string& documentPath) {
    const std::filesystem::path file(documentPath);
    return (file.parent_path() / (".~lock." + file.filename().string() + "#")).string();
}

std::string officeLockText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<OfficeLock> parseOfficeLock(std::string_view text) {
    std::vector<std::string> fields(1);
    bool ended = false;
    for (std::size_t at = 0; at < text.size() && !ended; ++at) {
        const char c = text[at];
        // An escaped character joins its field untested, so "a\,b" stays one field, "a,b".
        if (c == '\\' && at + 1 < text.size())
            fields.back() += text[++at];
        else if (c == ',')
            fields.emplace_back();
        else if (c == ';')
            ended = true;
        else
            fields.back() += c;
    }
    // Text with no closing ';' is refused, as a half-written entry would be. Empty fields count:
    // ",u,h,t,p;" is whole, with an empty name.
    if (!ended || fields.size() != kFields)
        return std::nullopt;
    return OfficeLock{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

bool lockNamesProfile(std::string_view text, std::string_view profileUrl) {
    const auto bare = [](std::string_view url) {
        while (url.ends_with('/'))
            url.remove_suffix(1);
        return url;
    };
    const std::optional<OfficeLock> lock = parseOfficeLock(text);
    return lock && !profileUrl.empty() && bare(lock->profileUrl) == bare(profileUrl);
}

bool isStaleLockOfOurs(const OfficeLock& lock, const std::optional<std::string>& profile,
                       const LockFacts& facts) {
    if (!profile || lock.systemUser != facts.systemUser || !sameHost(lock.host, facts.host))
        return false;
    const std::string key = folderKey(*profile);
    const bool ours =
        (!facts.configuredProfile.empty() && key == folderKey(facts.configuredProfile)) ||
        isThrowawayProfile(key, facts.temporaryFolder);
    // A single running office of unknown profile keeps the lock from counting as stale, since it
    // may be the one holding it.
    return ours && std::none_of(facts.liveProfiles.begin(), facts.liveProfiles.end(),
                                [&](const std::optional<std::string>& live) {
                                    return !live || folderKey(*live) == key;
                                });
}

} // namespace quillmoor::uno
