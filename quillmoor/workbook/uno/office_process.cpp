#include "office_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace quillmoor::uno {
namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

// posix_spawn wants a mutable, null-terminated argv.
std::vector<char*> argumentVector(std::string& program, std::vector<std::string>& arguments) {
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

OfficeProcess::OfficeProcess(const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::string programCopy = program;
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv = argumentVector(programCopy, argumentCopies);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null",
                                         descriptor == 0 ? O_RDONLY : O_WRONLY, 0);
    // Our own descriptors (the bridge's socket among them) are not the office's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // A session of its own: no terminal signals from ours, one group to stop.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int result =
        posix_spawn(&pid_, programCopy.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), programCopy);
}

OfficeProcess::~OfficeProcess() {
    if (!released_)
        stop(std::chrono::seconds(3));
}

std::optional<int> OfficeProcess::exitStatus() {
    if (status_)
        return status_;
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(pid_, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else if (reaped < 0)
        status_ = -1; // not our child any more: nothing left to wait for
    return status_;
}

bool OfficeProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exitStatus()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

void OfficeProcess::stop(std::chrono::milliseconds grace) {
    if (exitStatus())
        return;
    kill(-pid_, SIGTERM);
    if (!waitForExit(grace))
        kill(-pid_, SIGKILL);
    waitForExit(std::chrono::seconds(5));
    // The child may have gone while what it started lingers in the group.
    kill(-pid_, SIGKILL);
}

} // namespace quillmoor::uno
