#include "stale_lock.h"

#include "office_lock.h"
#include "office_profiles.h"
#include "uno_connection.h"

#include <cstdio>

namespace quillmoor::uno {
namespace {

// The folder a file URL names; nothing for any other text.
std::optional<std::string> folderOfUrl(const std::string& url) {
    std::string folder = pathOfUrl(toUString(url));
    if (folder.empty())
        return std::nullopt;
    return folder;
}

} // namespace

bool removeStaleOfficeLock(const std::string& documentPath, const std::string& configuredProfile) {
    const std::string lockPath = officeLockPath(documentPath);
    const std::string text = officeLockText(lockPath);
    const std::optional<OfficeLock> lock = parseOfficeLock(text);
    if (!lock)
        return false;
    const std::optional<std::vector<RunningOffice>> offices = runningOffices();
    if (!offices)
        return false;
    LockFacts facts{hostName(), loginName(), temporaryFolder(), configuredProfile, {}};
    for (const RunningOffice& office : *offices)
        facts.liveProfiles.push_back(office.profileUrl ? folderOfUrl(*office.profileUrl)
                                                       : defaultProfileDir());
    if (!isStaleLockOfOurs(*lock, folderOfUrl(lock->profileUrl), facts))
        return false;
    // Only the lock judged: another office may have taken the document since.
    return officeLockText(lockPath) == text && std::remove(lockPath.c_str()) == 0;
}

} // namespace quillmoor::uno
