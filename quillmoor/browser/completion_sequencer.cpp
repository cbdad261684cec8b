#include "completion_sequencer.h"

namespace quillmoor::browser {

void CompletionSequencer::arrived(std::string frameAddress, std::string carriedSnapshot) {
    if (leaving_)
        return;
    queue_.push_back({page_, std::move(frameAddress), std::move(carriedSnapshot)});
}

void CompletionSequencer::pageActedOn() {
    for (Completion& waiting : queue_)
        waiting.carriedSnapshot.clear();
}

void CompletionSequencer::pageLeft() {
    ++page_;
    leaving_ = true;
    queue_.clear();
}

std::optional<Completion> CompletionSequencer::begin() {
    if (running_ || queue_.empty())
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
