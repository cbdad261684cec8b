/*
 * Numbers pages and stamps each arriving completion with the current number; begin() then gives
 * them out singly, closed until end(). pageLeft() raises the number, so an answer still due for
 * the old page no longer matches in actionsDone() and cannot lower the new page's count.
 */
#include "completion_sequencer.h"

namespace quillmoor::browser {

void CompletionSequencer::arrived(std::string frameAddress, std::string carriedSnapshot,
                                  bool topLevel) {
    if (leaving_)
        return;
    queue_.push_back({page_, std::move(frameAddress), std::move(carriedSnapshot), topLevel});
}

std::uint64_t CompletionSequencer::actionsSent() {
    for (Completion& waiting : queue_)
        waiting.carriedSnapshot.clear();
    ++unanswered_;
    return page_;
}

void CompletionSequencer::actionsDone(std::uint64_t page, bool leavingPage) {
    // Leaving the page has already dropped its batches and everything else.
    if (page != page_)
        return;
    --unanswered_;
    if (leavingPage)
        pageLeft();
}

void CompletionSequencer::pageLeft() {
    ++page_;
    leaving_ = true;
    queue_.clear();
    // running_ stays set: the step under way must still call end() before begin() gives another.
    unanswered_ = 0;
}

std::optional<Completion> CompletionSequencer::begin() {
    if (running_ || unanswered_ > 0 || queue_.empty())
        return std::nullopt;
    running_ = true;
    Completion next = std::move(queue_.front());
    queue_.pop_front();
    return next;
}

void CompletionSequencer::end() {
    running_ = false;
}

} // namespace quillmoor::browser
