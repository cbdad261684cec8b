// What reaching a flow's outcome page does to the posting under way.
#include "posting_engine.h"

#include "element_selector.h"
#include "page_text.h"

namespace quillmoor {
namespace {

std::string namesInQuotes(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " nor " : ", ") + inQuotes(names[i]);
    return text;
}

} // namespace

void PostingEngine::reachOutcome(const FlowPage& page) {
    bool found = false;
    const std::string words = siteWords(page, found);
    // What the site took: a posting, or a task done to one.
    const FlowTask task = posting_->task;
    const auto taken = [&]() -> std::optional<RowResult> {
        switch (*page.outcome) {
        case FlowOutcome::Published:
            return task == FlowTask::Edit ? RowResult::Updated : RowResult::Published;
        case FlowOutcome::Awaiting:
            return RowResult::Awaiting;
        case FlowOutcome::Renewed:
            return RowResult::Renewed;
        case FlowOutcome::Deleted:
            return RowResult::Deleted;
        case FlowOutcome::Refused:
        case FlowOutcome::Limited:
            break;
        }
        return std::nullopt;
    }();
    // A rehearsal that got here went past a press the flow did not mark: what
    // the site took is recorded as the truth, and nothing more is posted.
    if (rehearsing() && taken) {
        publishedInRehearsal(page, *taken, words, found);
        return;
    }
    switch (*page.outcome) {
    case FlowOutcome::Published:
        // A posting's own address is what the record keeps; an edit keeps the one it had.
        if (found && task == FlowTask::Post)
            posting_->address = words;
        else if (!found && task == FlowTask::Post && !page.words.empty() && events_.notice)
            events_.notice(posting_->row.number, "no " + namesInQuotes(page.words) +
                                                     " on the page: its own address was recorded");
        notePublished(*taken);
        finishPosting();
        break;
    case FlowOutcome::Awaiting:
    case FlowOutcome::Renewed:
    case FlowOutcome::Deleted:
        notePublished(*taken, words);
        finishPosting();
        break;
    case FlowOutcome::Refused:
        noteFailure(page.name, "the site refused the form: " + words);
        break;
    case FlowOutcome::Limited:
        noteFailure(page.name, "the site takes no more postings for now: " + words, false, true);
        break;
    }
}

void PostingEngine::publishedInRehearsal(const FlowPage& page, RowResult result,
                                         const std::string& words, bool found) {
    if (!posting_ || posting_->published)
        return;
    posting_->published = true;
    if (result == RowResult::Published && found)
        posting_->address = words;
    const RowOutcome outcome = takenOutcome(result, words);
    static constexpr struct {
        RowResult result;
        const char* what;
    } kTaken[] = {{RowResult::Published, "the site has published this row"},
                  {RowResult::Awaiting, "the site holds this row until its e-mail is confirmed"},
                  {RowResult::Renewed, "the site has renewed this row's posting"},
                  {RowResult::Updated, "the site has updated this row's posting"},
                  {RowResult::Deleted, "the site has deleted this row's posting"}};
    std::string what;
    for (const auto& each : kTaken)
        if (each.result == result)
            what = each.what;
    const std::string line = "the rehearsal reached " + inQuotes(page.name) +
                             (posting_->lastSent.empty() ? "" : " after " + posting_->lastSent) +
                             ": " + what + "; mark that press \"publishes: true\"";
    if (events_.publishedInRehearsal)
        events_.publishedInRehearsal(outcome, line);
    finishPosting();
}

std::string PostingEngine::siteWords(const FlowPage& page, bool& found) {
    std::string words;
    found = false;
    for (const std::string& each : page.words) {
        const auto selector = parseElementSelector(each);
        Element* element = selector ? page_.FindElement(*selector) : nullptr;
        if (element == nullptr)
            continue;
        // A published page's link is the posting's own address.
        const bool link = page.outcome == FlowOutcome::Published &&
                          equalIgnoringAsciiCase(element->tagName(), "A") &&
                          !element->href().empty();
        words = link ? element->href() : element->text();
        found = true;
        break;
    }
    if (!found)
        words = state_.docPage().text();
    // One line of at most a few hundred characters: it goes into a cell.
    std::string line;
    bool blank = false;
    for (const char c : words) {
        const bool isBlank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (isBlank) {
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return cutAtCharacter(line, 300);
}

} // namespace quillmoor
