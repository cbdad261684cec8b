#include "office_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace quillmoor::uno {
namespace {

// An office ends 10–20 ms after it is told to: look often.
constexpr std::chrono::milliseconds kPollInterval{2};

// posix_spawn wants a mutable, null-terminated argv.
std::vector<char*> argumentVector(std::string& program, std::vector<std::string>& arguments) {
    // The pointers lead into the caller's strings, which must stay alive and unchanged until the
    // spawn is done.
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// Our environment with `settings` in place of the variables they name.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> variables(settings);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        // The '=' is part of the name, so a setting for "HOME=" does not displace "HOMEPATH=...".
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const bool replaced = std::any_of(settings.begin(), settings.end(),
                                          [&](const auto& s) { return s.starts_with(name); });
        if (!replaced)
            variables.push_back(variable);
    }
    return variables;
}

} // namespace

OfficeProcess::OfficeProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& settings) {
    std::string programCopy = program;
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv = argumentVector(programCopy, argumentCopies);
    std::vector<std::string> variables = environmentWith(settings);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null",
                                         descriptor == 0 ? O_RDONLY : O_WRONLY, 0);
    // Our own descriptors (the bridge's socket among them) are not the office's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A child inherits blocked signals, and ignored ones stay ignored across exec. An empty mask
    // and default actions make sure that SIGTERM from stop() can take effect.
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
        posix_spawn(&pid_, programCopy.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // When this throws, the destructor does not run, so no signal is sent for a child that never
    // started.
    if (result != 0)
        throw std::system_error(result, std::generic_category(), programCopy);
}

OfficeProcess::~OfficeProcess() {
    if (!released_)
        stop(std::chrono::seconds(3));
}

std::optional<int> OfficeProcess::exitStatus() {
    // Once reaped, the child cannot be waited for again, so the first result is kept.
    if (status_)
        return status_;
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(pid_, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    // An exit with 3 gives 3, a death by SIGKILL (9) gives 137. While the child runs, waitpid
    // returns 0 and status_ stays empty.
    if (reaped == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else if (reaped < 0)
        status_ = -1; // not our child any more: nothing left to wait for
    return status_;
}

bool OfficeProcess::waitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The state is checked before the deadline, so a limit of zero still notices a child that has
    // already gone. The wait may overrun by about one poll interval.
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
    // The negative number addresses the whole group, whose id equals pid_ because the child leads
    // its own session.
    kill(-pid_, SIGTERM);
    if (!waitForExit(grace))
        kill(-pid_, SIGKILL);
    // Reaps the child after SIGKILL, for at most 5 seconds; it returns at once if the grace period
    // was enough.
    waitForExit(std::chrono::seconds(5));
    // The child may have gone while what it started lingers in the group.
    kill(-pid_, SIGKILL);
}

} // namespace quillmoor::uno
