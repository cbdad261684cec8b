/*
 * Runs queued jobs on threads started on demand, with one mutex guarding the queue, the idle count
 * and the stop flag.
 */
#include "worker_pool.h"

#include <system_error>

namespace quillmoor::localsite {

WorkerPool::WorkerPool(std::size_t maxWorkers) : maxWorkers_(maxWorkers) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A notified worker counts as idle until it wakes, hence the comparison with queued jobs:
        // one idle and two queued starts another.
        if (idle_ < jobs_.size() && workers_.size() < maxWorkers_) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // Out of threads: the job waits for a worker that is already running.
            }
        }
    }
    wake_.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined without the lock, which exiting workers need. After a join joinable() is false, so
    // the destructor can repeat shutdown.
    for (auto& worker : workers_)
        if (worker.joinable())
            worker.join();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        --idle_;
        if (jobs_.empty())
            return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace quillmoor::localsite
