#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillmoor::uno {

// A child process in a session of its own, stdio on /dev/null. Its process
// group holds whatever it starts in turn, so the whole tree can be stopped.
class OfficeProcess {
public:
    // Starts `program` with `arguments` and our environment, where `settings`
    // ("NAME=value") replace or add variables; throws std::system_error when
    // it cannot.
    OfficeProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& settings = {});
    // Stops the group if it still runs and reaps the child.
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    pid_t id() const { return pid_; }
    // The exit status once the child has ended; nothing while it runs.
    std::optional<int> exitStatus();
    // Waits up to `limit` for the child to end by itself.
    bool waitForExit(std::chrono::milliseconds limit);
    // SIGTERM to the group, SIGKILL after `grace`, then reaps the child.
    void stop(std::chrono::milliseconds grace);
    // Leaves the process running when this object goes.
    void release() { released_ = true; }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
    bool released_ = false;
};

} // namespace quillmoor::uno
