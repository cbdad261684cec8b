#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quillmoor::uno {

// One thread that runs office calls for a caller who waits a bounded time.
// A call to an office that stopped answering blocks in the bridge; the caller
// learns of it at the deadline instead of waiting with it.
class DeadlineRunner {
public:
    DeadlineRunner();
    // Waits for the task under way, then ends the thread; an abandoned runner's
    // thread ends by itself once its task returns.
    ~DeadlineRunner();
    DeadlineRunner(const DeadlineRunner&) = delete;
    DeadlineRunner& operator=(const DeadlineRunner&) = delete;

    // Runs `task` on the runner's thread. False when it did not finish within
    // `limit`: it still runs, and nothing it refers to may go until
    // waitUntilIdle() has returned.
    bool run(std::function<void()> task, std::chrono::milliseconds limit);
    void waitUntilIdle();
    // True on the runner's own thread: a call made there runs at once.
    bool onRunnerThread() const;
    // Lets go of a thread whose task may never return (an office that is not
    // ours to stop); the task must own everything it uses.
    void abandon();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace quillmoor::uno
