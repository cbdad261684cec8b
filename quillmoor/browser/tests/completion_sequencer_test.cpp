#include "completion_sequencer.h"

#include <gtest/gtest.h>

namespace quillmoor::browser {
namespace {

TEST(CompletionSequencer, RunsOneAtATimeInArrivalOrder) {
    CompletionSequencer sequencer;
    EXPECT_FALSE(sequencer.begin());
    sequencer.arrived("frame-1");
    sequencer.arrived("frame-2");
    const auto first = sequencer.begin();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frameAddress, "frame-1");

    // Arrivals while a step runs wait behind it.
    sequencer.arrived("top");
    EXPECT_FALSE(sequencer.begin());
    EXPECT_EQ(sequencer.waiting(), 2u);
    sequencer.end();

    std::vector<std::string> order;
    while (const auto next = sequencer.begin()) {
        order.push_back(next->frameAddress);
        sequencer.end();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"frame-2", "top"}));
    EXPECT_FALSE(sequencer.running());
}

TEST(CompletionSequencer, LeavingAPageDropsItsWaitingAndRunningCompletions) {
    CompletionSequencer sequencer;
    sequencer.arrived("old-frame");
    sequencer.arrived("old-top");
    const auto running = sequencer.begin();
    ASSERT_TRUE(running);
    EXPECT_TRUE(sequencer.current(*running));

    sequencer.pageLeft();
    EXPECT_FALSE(sequencer.current(*running));
    EXPECT_EQ(sequencer.waiting(), 0u);
    // Still running until its step ends: the next page waits for that.
    sequencer.pageShown();
    sequencer.arrived("new-top");
    EXPECT_FALSE(sequencer.begin());
    sequencer.end();

    const auto next = sequencer.begin();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->frameAddress, "new-top");
    EXPECT_TRUE(sequencer.current(*next));
}

TEST(CompletionSequencer, EveryNavigationCounts) {
    CompletionSequencer sequencer;
    sequencer.arrived("a");
    const auto a = sequencer.begin();
    ASSERT_TRUE(a);
    sequencer.pageLeft();
    sequencer.pageShown();
    sequencer.pageLeft();
    sequencer.pageShown();
    sequencer.end();
    sequencer.arrived("b");
    const auto b = sequencer.begin();
    ASSERT_TRUE(b);
    EXPECT_FALSE(sequencer.current(*a));
    EXPECT_TRUE(sequencer.current(*b));
}

TEST(CompletionSequencer, ThePageLeftIsNotHeardUntilTheNextOneIsShown) {
    CompletionSequencer sequencer;
    sequencer.pageLeft();
    EXPECT_TRUE(sequencer.leaving());
    // The old page finishing its load after the navigation started.
    sequencer.arrived("old-top");
    EXPECT_FALSE(sequencer.begin());
    EXPECT_EQ(sequencer.waiting(), 0u);

    sequencer.pageShown();
    EXPECT_FALSE(sequencer.leaving());
    sequencer.arrived("new-frame");
    sequencer.arrived("new-top");
    EXPECT_EQ(sequencer.waiting(), 2u);

    // Showing twice (document, then end of loading) changes nothing.
    sequencer.pageShown();
    EXPECT_EQ(sequencer.waiting(), 2u);
}

TEST(CompletionSequencer, ActingOnThePageVoidsTheSnapshotsStillWaiting) {
    CompletionSequencer sequencer;
    sequencer.arrived("frame");
    sequencer.arrived("top", "{snapshot at load}");
    const auto frame = sequencer.begin();
    ASSERT_TRUE(frame);
    // The frame's step sets a value: the page's snapshot from its load is old.
    const auto page = sequencer.actionsSent();
    sequencer.end();
    sequencer.actionsDone(page, false);
    const auto top = sequencer.begin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->frameAddress, "top");
    EXPECT_EQ(top->carriedSnapshot, "");
    sequencer.end();

    sequencer.arrived("top", "{snapshot at load}");
    const auto untouched = sequencer.begin();
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->carriedSnapshot, "{snapshot at load}");
}

TEST(CompletionSequencer, NoStepBeginsUntilThePageHasAnsweredTheActions) {
    struct Case {
        const char* what;
        bool leavingPage;
        std::vector<std::string> ranAfterAnswer;
    };
    const std::vector<Case> cases = {
        {"the actions stay on the page", false, {"top", "late-frame", "after-answer"}},
        // A followed link or a sent form: what the page had and still sends is dropped.
        {"the actions leave the page", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompletionSequencer sequencer;
        sequencer.arrived("frame");
        sequencer.arrived("top");
        ASSERT_TRUE(sequencer.begin());
        const auto page = sequencer.actionsSent();
        sequencer.end();
        EXPECT_FALSE(sequencer.begin());
        // A completion that comes before the answer waits for it too.
        sequencer.arrived("late-frame");
        EXPECT_FALSE(sequencer.begin());

        sequencer.actionsDone(page, c.leavingPage);
        EXPECT_EQ(sequencer.leaving(), c.leavingPage);
        sequencer.arrived("after-answer");
        std::vector<std::string> ran;
        while (const auto next = sequencer.begin()) {
            ran.push_back(next->frameAddress);
            sequencer.end();
        }
        EXPECT_EQ(ran, c.ranAfterAnswer);
    }
}

TEST(CompletionSequencer, AnAnswerFromAPageAlreadyLeftChangesNothing) {
    CompletionSequencer sequencer;
    const auto page = sequencer.actionsSent();
    const auto second = sequencer.actionsSent();
    EXPECT_EQ(second, page);
    // Our own navigation got there first; the next page does not wait for
    // answers the page left still owes.
    sequencer.pageLeft();
    sequencer.pageShown();
    sequencer.arrived("new-top");
    sequencer.actionsDone(page, true);
    EXPECT_FALSE(sequencer.leaving());
    const auto next = sequencer.begin();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->frameAddress, "new-top");
    EXPECT_TRUE(sequencer.current(*next));
}

} // namespace
} // namespace quillmoor::browser
