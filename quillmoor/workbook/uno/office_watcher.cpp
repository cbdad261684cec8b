#include "office_watcher.h"

#include "office_lock.h"
#include "office_profiles.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace quillmoor::uno {
namespace {

// How long an office gets to end after SIGTERM before SIGKILL.
constexpr auto kTermGrace = std::chrono::seconds(10);
// How long an office told to end gets before SIGTERM: it ends within 20 ms,
// so it is looked at often; after SIGTERM, seldom (each look reads /proc).
constexpr auto kEndingGrace = std::chrono::seconds(5);
constexpr auto kEndingLook = std::chrono::milliseconds(5);
constexpr auto kTermLook = std::chrono::milliseconds(50);

int messagePipe = -1;
std::mutex messageMutex;

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// One message: an operation and its hex-coded arguments, on a line.
void send(const char* operation, const std::string& first, const std::string& second = {}) {
    if (messagePipe < 0)
        return;
    const std::string line = std::string(operation) + " " + hex(first) + " " + hex(second) + "\n";
    std::lock_guard lock(messageMutex);
    // Short lines go into the pipe whole; a watcher that died takes nothing.
    while (::write(messagePipe, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

// A member that ended but was not reaped yet (ours are reaped by whoever
// took them over when the program went) has nothing left to end.
bool livingMember(const std::filesystem::path& process, pid_t group) {
    const std::string stat = processFileText(process / "stat");
    // "pid (name) state ppid pgrp ...": the name may hold anything, ')' included.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(nameEnd + 1));
    char state = 0;
    long parent = 0;
    long processGroup = 0;
    fields >> state >> parent >> processGroup;
    return fields && processGroup == group && state != 'Z' && state != 'X';
}

bool groupRuns(pid_t group) {
    if (::kill(-group, 0) != 0 && errno != EPERM)
        return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
        if (std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])) &&
            livingMember(entry.path(), group))
            return true;
    return error.value() != 0; // unreadable: count it as running
}

// Whether the group ended within `limit`, looked at every `interval`.
bool groupEndsWithin(pid_t group, std::chrono::milliseconds limit,
                     std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (groupRuns(group))
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        else
            std::this_thread::sleep_for(interval);
    return true;
}

void endGroup(pid_t group, bool toldToEnd) {
    if (toldToEnd && groupEndsWithin(group, kEndingGrace, kEndingLook))
        return;
    if (!groupRuns(group))
        return;
    ::kill(-group, SIGTERM);
    groupEndsWithin(group, kTermGrace, kTermLook);
    ::kill(-group, SIGKILL);
}

// The watcher itself: single-threaded, forked before the program had threads.
[[noreturn]] void watch(int input) {
    ::setsid(); // out of the terminal's reach: Ctrl-C is for the program
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
        std::signal(signal, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        ::dup2(null, descriptor);
    rlimit limit{};
    const int highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                            ? static_cast<int>(limit.rlim_cur)
                            : 65536;
    for (int descriptor = 3; descriptor < highest; ++descriptor)
        if (descriptor != input)
            ::close(descriptor);
    if (::chdir("/") != 0) {
        // Nothing depends on the folder; staying put is harmless.
    }

    std::set<pid_t> groups;
    std::set<pid_t> ending;
    std::set<std::string> folders;
    std::map<std::string, std::string> locks;
    std::map<std::string, std::string> profileLocks;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(input, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // the program is gone
        pending.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string operation, first, second;
            line >> operation >> first >> second;
            const std::string a = unhex(first);
            if (operation == "group+")
                groups.insert(static_cast<pid_t>(std::stol(a)));
            else if (operation == "group-")
                groups.erase(static_cast<pid_t>(std::stol(a)));
            else if (operation == "group~")
                ending.insert(static_cast<pid_t>(std::stol(a)));
            else if (operation == "folder+")
                folders.insert(a);
            else if (operation == "folder-")
                folders.erase(a);
            else if (operation == "lock+") {
                locks[a] = unhex(second);
                profileLocks.erase(a);
            } else if (operation == "lockof+") {
                profileLocks[a] = unhex(second);
            } else if (operation == "lock-") {
                locks.erase(a);
                profileLocks.erase(a);
            }
        }
    }
    for (const pid_t group : groups)
        endGroup(group, ending.contains(group));
    for (const auto& [path, content] : locks)
        if (officeLockText(path) == content)
            std::remove(path.c_str());
    for (const auto& [path, profileUrl] : profileLocks)
        if (lockNamesProfile(officeLockText(path), profileUrl))
            std::remove(path.c_str());
    for (const auto& folder : folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ::_exit(0);
}

} // namespace

void OfficeWatcher::start() {
    if (messagePipe >= 0)
        return;
    int ends[2];
    // Close-on-exec: no program we start holds our end open after we are gone.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return; // no watcher: the program still ends its office when it can
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[1]);
        watch(ends[0]);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return;
    }
    // A watcher that died must not take the program with it.
    std::signal(SIGPIPE, SIG_IGN);
    messagePipe = ends[1];
}

bool OfficeWatcher::started() {
    return messagePipe >= 0;
}

void OfficeWatcher::watchProcessGroup(pid_t group) {
    send("group+", std::to_string(group));
}

void OfficeWatcher::forgetProcessGroup(pid_t group) {
    send("group-", std::to_string(group));
}

void OfficeWatcher::groupEnding(pid_t group) {
    send("group~", std::to_string(group));
}

void OfficeWatcher::watchFolder(const std::string& path) {
    send("folder+", path);
}

void OfficeWatcher::forgetFolder(const std::string& path) {
    send("folder-", path);
}

void OfficeWatcher::watchLockFile(const std::string& path, const std::string& content) {
    send("lock+", path, content);
}

void OfficeWatcher::watchLockOfProfile(const std::string& path, const std::string& profileUrl) {
    send("lockof+", path, profileUrl);
}

void OfficeWatcher::forgetLockFile(const std::string& path) {
    send("lock-", path);
}

} // namespace quillmoor::uno
