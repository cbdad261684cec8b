#include "office_worker.h"

#include "trace/time_trace.h"

#include <QMetaObject>

namespace quillmoor {

// The thread starts in the initializer list, so thread_ must stay the last member: serve() uses
// the others at once.
OfficeWorker::OfficeWorker(SpreadsheetEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), thread_([this] { serve(); }) {}

OfficeWorker::~OfficeWorker() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void OfficeWorker::warmUp() {
    std::lock_guard lock(mutex_);
    jobs_.push_back([this] {
        reachApplication(engine_);
        trace::mark("office started");
        std::lock_guard settledLock(mutex_);
        settled_ = true;
    });
    changed_.notify_all();
}

void OfficeWorker::open(std::string path, std::int16_t sheet,
                        std::function<void(OpenedWorkbook)> done) {
    std::lock_guard lock(mutex_);
    jobs_.push_back([this, path = std::move(path), sheet, done = std::move(done)]() mutable {
        // std::function needs a copyable callable, so the result sits behind a shared pointer
        // until done receives it by move.
        auto opened = std::make_shared<OpenedWorkbook>(openWorkbookIn(engine_, path, sheet));
        {
            std::lock_guard resultLock(mutex_);
            settled_ = true;
            results_.push_back([opened, done = std::move(done)] { done(std::move(*opened)); });
        }
        // On the window's thread; dropped with this object, which hands them over first.
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    });
    changed_.notify_all();
}

bool OfficeWorker::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !jobs_.empty();
}

bool OfficeWorker::officeSettled() const {
    std::lock_guard lock(mutex_);
    return settled_;
}

void OfficeWorker::finishAll() {
    {
        std::unique_lock lock(mutex_);
        // Both parts are needed: a job under way has already left the queue.
        changed_.wait(lock, [this] { return !running_ && jobs_.empty(); });
    }
    // Call this on the window's thread, since the results run right here. A delivery still queued
    // then finds nothing and returns.
    deliver();
}

void OfficeWorker::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !jobs_.empty() || ending_; });
        if (ending_)
            return; // what was not begun is dropped
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

void OfficeWorker::deliver() {
    for (;;) {
        std::function<void()> result;
        {
            std::lock_guard lock(mutex_);
            if (results_.empty())
                return;
            result = std::move(results_.front());
            results_.pop_front();
        }
        // Run without the lock, so a result may itself call open() or busy().
        result();
    }
}

} // namespace quillmoor
