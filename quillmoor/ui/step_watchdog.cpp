/*
 * Times the engine's current wait with one single-shot timer. Each rearm drops the old deadline,
 * asks the engine what it waits for and starts the timer with the limit for that kind of wait, if
 * it has one.
 */
#include "step_watchdog.h"

namespace quillmoor {

StepWatchdog::StepWatchdog(PostingEngine& engine, std::chrono::seconds pageLimit,
                           std::optional<std::chrono::seconds> userLimit, QObject* parent)
    : QObject(parent), engine_(&engine), pageLimit_(pageLimit), userLimit_(userLimit) {
    timer_.setSingleShot(true);
    // Once per quiet spell: the next event the engine handles arms it again.
    connect(&timer_, &QTimer::timeout, this, [this] { engine_->deadlinePassed(armedFor_); });
}

void StepWatchdog::rearm() {
    // Stopped first, so that the early returns below leave no earlier deadline running.
    timer_.stop();
    switch (engine_->waitingFor()) {
    case Wait::Nothing:
        return;
    case Wait::Page:
        armedFor_ = pageLimit_;
        break;
    case Wait::User:
        if (!userLimit_)
            return;
        armedFor_ = *userLimit_;
        break;
    }
    timer_.start(armedFor_);
}

std::optional<std::chrono::milliseconds> StepWatchdog::left() const {
    if (!timer_.isActive())
        return std::nullopt;
    return std::chrono::milliseconds(timer_.remainingTime());
}

void StepWatchdog::watch(PostingEngine& engine) {
    engine_ = &engine;
    rearm();
}

} // namespace quillmoor
