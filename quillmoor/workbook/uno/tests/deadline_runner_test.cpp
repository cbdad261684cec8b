/*
 * Checks that run() carries a task out on the runner's own thread and tells whether it ended
 * within its limit, and that an overrunning task still finishes later. The overrun tests block
 * their task on a promise, so the test and not the clock decides when it ends.
 */
#include "deadline_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using quillmoor::uno::DeadlineRunner;

TEST(DeadlineRunner, RunsTasksInTurnOnItsOwnThread) {
    DeadlineRunner runner;
    std::thread::id ran;
    bool inside = false;
    EXPECT_TRUE(runner.run(
        [&] {
            ran = std::this_thread::get_id();
            inside = runner.onRunnerThread();
        },
        5s));
    EXPECT_NE(ran, std::this_thread::get_id());
    EXPECT_TRUE(inside);
    EXPECT_FALSE(runner.onRunnerThread());
    int count = 0;
    // `count` is a plain int, which works only because run() returns true after the task has
    // ended.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(runner.run([&] { ++count; }, 5s));
    EXPECT_EQ(count, 100);
}

TEST(DeadlineRunner, ATaskPastItsLimitIsReportedAndFinishesLater) {
    DeadlineRunner runner;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> done{false};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(runner.run(
        [&] {
            released.wait();
            done = true;
        },
        50ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // The task cannot have passed its wait yet, since the promise is still unset.
    EXPECT_FALSE(done);
    release.set_value();
    runner.waitUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(runner.run([] {}, 5s)); // and it serves the next one
}

TEST(DeadlineRunner, AnAbandonedRunnerLetsItsCallerGoOn) {
    // The task may outlive the runner's scope, so it holds the future and the flag by value, not
    // by reference.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        DeadlineRunner runner;
        EXPECT_FALSE(runner.run(
            [opened, finished] {
                opened.wait();
                *finished = true;
            },
            20ms));
        runner.abandon();
    } // no wait here for the task
    EXPECT_FALSE(*finished);
    gate->set_value();
    // Polls for at most 200 * 10 ms = 2 s, as no runner is left to wait on.
    for (int i = 0; i < 200 && !*finished; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(*finished);
}

} // namespace
