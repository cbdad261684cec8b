#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::uno {

// The lock file an office keeps beside a document it has open: ".~lock.NAME#".
std::string officeLockPath(const std::string& documentPath);
// What the file at `path` holds; empty when there is none.
std::string officeLockText(const std::string& path);

// An office's lock entry, as it writes it:
//   NAME,SYSTEM-USER,HOST,DD.MM.YYYY HH:MM,PROFILE-URL;
// NAME is the user name set in the office (often empty), HOST the machine,
// PROFILE-URL the file URL of the office's user profile; a ',', ';' or '\'
// inside a field is escaped by '\'.
struct OfficeLock {
    std::string name;
    std::string systemUser;
    std::string host;
    std::string time;
    std::string profileUrl;
};
// Nothing for text that is not one such entry.
std::optional<OfficeLock> parseOfficeLock(std::string_view text);

// Whether `text` is a lock entry written by an office on the profile at
// `profileUrl` (a trailing '/' on either side counts for nothing).
bool lockNamesProfile(std::string_view text, std::string_view profileUrl);

// What a lock is judged against.
struct LockFacts {
    std::string host;              // this machine's name
    std::string systemUser;        // our login name
    std::string temporaryFolder;   // where throwaway profiles are made
    std::string configuredProfile; // the profile folder the engine uses
    // The profile folders of the offices running here; nothing for one whose
    // profile cannot be told, which counts as any profile.
    std::vector<std::optional<std::string>> liveProfiles;
};

// True for a lock that an office of ours left behind when it died: written on
// this machine under our login, by an office on a throwaway profile or the
// configured one (`profile`, the folder its URL names; nothing when it names
// none) that no running office uses.
bool isStaleLockOfOurs(const OfficeLock& lock, const std::optional<std::string>& profile,
                       const LockFacts& facts);

} // namespace quillmoor::uno
