/*
 * Hands one task at a time to a dedicated thread and lets the caller stop waiting at a deadline
 * while the task goes on. Both sides share one state block under one mutex and one condition
 * variable: run() stores the task and sets busy, serve() takes it, runs it and clears busy. The
 * destructor joins the thread; abandon() detaches it and empties shared_, so run() and
 * waitUntilIdle() must not be called after it.
 */
#include "deadline_runner.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace quillmoor::uno {

struct DeadlineRunner::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::function<void()>> task;
    bool busy = false;
    bool ending = false;
    std::thread thread;

    void serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return task.has_value() || ending; });
            // A stored task goes before ending, so one handed over just before shutdown still
            // runs.
            if (!task)
                return;
            std::function<void()> next = std::move(*task);
            task.reset();
            // Unlocked while the task runs, or a caller in run() could not wake at its deadline.
            lock.unlock();
            next();
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }
};

DeadlineRunner::DeadlineRunner() : shared_(std::make_shared<Shared>()) {
    // The thread keeps the shared part alive, so that it may outlive us.
    shared_->thread = std::thread([shared = shared_] { shared->serve(); });
}

DeadlineRunner::~DeadlineRunner() {
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
    }
    shared_->changed.notify_all();
    if (shared_->thread.joinable())
        shared_->thread.join();
}

bool DeadlineRunner::run(std::function<void()> task, std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    // A task left over from a timed-out call is waited for first; limit counts only from the
    // hand-over.
    shared_->changed.wait(lock, [this] { return !shared_->busy; });
    shared_->task = std::move(task);
    shared_->busy = true;
    shared_->changed.notify_all();
    return shared_->changed.wait_for(lock, limit, [this] { return !shared_->busy; });
}

void DeadlineRunner::waitUntilIdle() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [this] { return !shared_->busy; });
}

bool DeadlineRunner::onRunnerThread() const {
    return shared_ && std::this_thread::get_id() == shared_->thread.get_id();
}

void DeadlineRunner::abandon() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
    }
    shared_->changed.notify_all();
    shared_->thread.detach();
    shared_.reset();
}

} // namespace quillmoor::uno
