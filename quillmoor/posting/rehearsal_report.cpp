#include "rehearsal_report.h"

namespace quillmoor {

void RehearsalReport::pageWalked(std::int16_t row, const RehearsedPage& page) {
    std::string entry = page.page + " \u2713";
    if (!page.done.empty()) {
        entry += " (";
        for (std::size_t i = 0; i < page.done.size(); ++i)
            entry += (i == 0 ? "" : ", ") + page.done[i];
        entry += ")";
    }
    pages_[row].push_back(std::move(entry));
}

std::string RehearsalReport::take(std::int16_t row) {
    std::string line = "row " + std::to_string(row) + ":";
    const auto found = pages_.find(row);
    if (found != pages_.end()) {
        for (std::size_t i = 0; i < found->second.size(); ++i)
            line += (i == 0 ? " " : " \u2026 ") + found->second[i];
        pages_.erase(found);
    }
    return line;
}

std::string RehearsalReport::reachedTheEnd(std::int16_t row, const std::string& stoppedBefore) {
    return take(row) + " stopped before \"" + stoppedBefore + "\"";
}

std::string RehearsalReport::publishedByMistake(std::int16_t row, const std::string& what) {
    pages_.erase(row);
    return "row " + std::to_string(row) + ": " + what;
}

std::string RehearsalReport::failed(const StepFailure& failure) {
    const bool walked = pages_.contains(failure.row);
    // The reason names its page too: once is enough.
    std::string_view reason = failure.reason;
    if (reason.starts_with(failure.page + ": "))
        reason.remove_prefix(failure.page.size() + 2);
    return take(failure.row) + (walked ? " \u2026 " : " ") + failure.page + " \u2717 " +
           std::string(reason);
}

} // namespace quillmoor
