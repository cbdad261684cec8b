#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmoor::localsite {

// Runs each connection on a worker of its own, starting workers as they are
// needed up to `maxWorkers`; past that, a connection waits for one to come
// free. A fixed handful of workers let a few slow clients stop the site.
class WorkerPool final : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t maxWorkers);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    // Runs the jobs still waiting, then joins every worker.
    void shutdown() override;

private:
    void work();

    const std::size_t maxWorkers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace quillmoor::localsite
