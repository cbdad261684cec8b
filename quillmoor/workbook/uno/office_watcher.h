#pragma once

#include <string>
#include <sys/types.h>

namespace quillmoor::uno {

// What the program started, ended with it however it ends, a kill -9
// included. start() forks a small process of its own before the program has
// threads; the program tells it what to clean up through a pipe. When the
// pipe closes (the program is gone, by exit or by a signal), it ends the
// office process groups it was told of, removes their throwaway profiles and
// the lock files they left, and goes. Every call is a no-op unless start()
// ran.
class OfficeWatcher {
public:
    // Call first in main(), before anything starts a thread.
    static void start();
    static bool started();

    static void watchProcessGroup(pid_t group);
    static void forgetProcessGroup(pid_t group);
    // The program told the office of `group` to end and goes without waiting:
    // it gets a moment to end by itself before it is made to.
    static void groupEnding(pid_t group);
    // Removed with everything in it.
    static void watchFolder(const std::string& path);
    static void forgetFolder(const std::string& path);
    // Removed only if it still holds `content`: a lock someone else took since
    // is not ours to remove.
    static void watchLockFile(const std::string& path, const std::string& content);
    // Before the content is known (a document still loading): removed if it
    // is a lock written by the office on the profile at `profileUrl`.
    static void watchLockOfProfile(const std::string& path, const std::string& profileUrl);
    static void forgetLockFile(const std::string& path);
};

} // namespace quillmoor::uno
