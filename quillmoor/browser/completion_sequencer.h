#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quillmoor::browser {

// One document's load as the pane heard of it.
struct Completion {
    std::uint64_t page = 0;
    std::string frameAddress = {};
    // The document's snapshot as it was at its completion, when it sent one.
    std::string carriedSnapshot = {};
    bool topLevel = false; // the top-level document's, not a frame's
};

// Orders completion events: one step at a time, the rest waiting in arrival
// order. Leaving a page drops what it still had waiting or running, and what
// it still sends until the next page's document exists: the page left goes on
// loading until the next one replaces it.
class CompletionSequencer {
public:
    void arrived(std::string frameAddress, std::string carriedSnapshot = {}, bool topLevel = false);
    // Actions went to the page: snapshots that waiting completions carry no
    // longer show it, and no step begins until the page has answered, since
    // the actions may leave it. Gives the page they act on, for actionsDone.
    std::uint64_t actionsSent();
    // The page answered actions sent on `page`; `leavingPage` when they set
    // off a navigation of the whole page, which leaves it there and then.
    void actionsDone(std::uint64_t page, bool leavingPage);
    // Every navigation of the whole pane, ours or the page's.
    void pageLeft();
    // The next page's top-level document exists, or loading stopped without
    // one (a download, an answer with no content, a refused navigation).
    void pageShown() { leaving_ = false; }
    // The next completion to run, marking a step as running; nothing while one
    // runs, while the page has actions to answer, or when none waits.
    std::optional<Completion> begin();
    void end();
    // False once the page the completion belongs to has been left.
    bool current(const Completion& completion) const { return completion.page == page_; }
    bool running() const { return running_; }
    bool leaving() const { return leaving_; }
    // Actions sent to the page wait for its answer.
    bool answering() const { return unanswered_ > 0; }
    // Counts the pages shown: a different number is another page.
    std::uint64_t page() const { return page_; }
    std::size_t waiting() const { return queue_.size(); }

private:
    std::uint64_t page_ = 0;
    bool running_ = false;
    bool leaving_ = false;
    // Batches of actions the current page has yet to answer.
    int unanswered_ = 0;
    std::deque<Completion> queue_;
};

} // namespace quillmoor::browser
