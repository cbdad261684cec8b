#include "flow_recorder.h"

#include "address_pattern.h"
#include "element_selector.h"
#include "page_text.h"
#include "placeholders.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace quillmoor {
namespace {

using Kind = UserInput::Kind;

std::string trimmed(std::string_view text) {
    return std::string(trimWhitespace(text));
}

bool holdsAnyOf(std::string_view text, std::initializer_list<std::string_view> words) {
    const std::string lowered = lowerAscii(text);
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return lowered.find(word) != std::string::npos;
    });
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < 500) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (std::string line = trimmed(text.substr(0, end)); !line.empty())
            lines.push_back(std::move(line));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// How a page names itself in a flow: its heading, short and without its closing mark.
std::string pageNameOf(std::string_view heading, std::string_view pattern) {
    std::string name = trimmed(heading);
    // A name goes into file names too (the evidence): no slashes in it.
    std::replace(name.begin(), name.end(), '/', '-');
    while (!name.empty() && std::string_view(":?!. ").find(name.back()) != std::string_view::npos)
        name.pop_back();
    if (name.size() > 48) {
        const std::size_t blank = name.rfind(' ', 48);
        name.resize(blank == std::string::npos || blank < 16 ? 48 : blank);
    }
    if (!name.empty())
        return name;
    // Else the step its address names: "*?s=edit" is the edit page.
    const std::size_t equals = pattern.rfind('=');
    const std::size_t slash = pattern.rfind('/');
    const std::size_t from = equals != std::string_view::npos  ? equals + 1
                             : slash != std::string_view::npos ? slash + 1
                                                               : pattern.size();
    std::string step(pattern.substr(from));
    std::erase(step, '*');
    return step.empty() ? "page" : step + " page";
}

std::string uniqueName(std::string name, std::set<std::string>& taken) {
    std::string candidate = name;
    for (int n = 2; !taken.insert(candidate).second; ++n)
        candidate = name + " " + std::to_string(n);
    return candidate;
}

// The selector of an element that shows the site's errors: an error list, an
// alert. Only one that reads back as naming this element: a class or an id
// with a selector's own characters ("sm:border-error", "form.error") is
// passed over.
std::optional<std::string> errorSelector(const Element& element) {
    if (!element.visible() || trimmed(element.text()).empty())
        return std::nullopt;
    const std::string tag = lowerAscii(element.tagName());
    const auto readable = [&element](std::string selector) -> std::optional<std::string> {
        const auto parsed = parseElementSelector(selector);
        if (!parsed || !selects(*parsed, element))
            return std::nullopt;
        return selector;
    };
    std::string classes = element.className();
    for (std::size_t at = 0; at < classes.size();) {
        const std::size_t end = std::min(classes.find(' ', at), classes.size());
        const std::string word = classes.substr(at, end - at);
        if (!word.empty() && holdsAnyOf(word, {"error", "problem", "invalid"}))
            if (auto selector = readable(tag + "." + word))
                return selector;
        at = end + 1;
    }
    if (!element.id().empty() && holdsAnyOf(element.id(), {"error", "problem"}))
        if (auto selector = readable(tag + "#" + element.id()))
            return selector;
    if (element.role() == "alert")
        return tag + "[role=alert]";
    return std::nullopt;
}

// What a link whose text is an address or a path leads to, as a selector
// that holds on the next posting's page: the fixed start of its path.
std::optional<std::string> linkSelector(std::string_view href) {
    std::string_view path = href;
    if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        path.remove_prefix(std::min(path.find('/'), path.size()));
    }
    path = path.substr(0, path.find_first_of("?#"));
    std::string fixed = "/";
    while (!path.empty()) {
        path.remove_prefix(1);
        const std::size_t end = std::min(path.find('/'), path.size());
        const std::string_view segment = path.substr(0, end);
        if (segment.empty() || end == path.size() || changesBetweenVisits(segment))
            break;
        fixed += std::string(segment) + "/";
        path.remove_prefix(end);
    }
    if (fixed == "/")
        return std::nullopt;
    return "a[href*=" + fixed + "]";
}

bool sameTarget(const InputTarget& a, const InputTarget& b) {
    return a.tag == b.tag && a.name == b.name && a.id == b.id &&
           (!a.name.empty() || !a.id.empty() || a.caption == b.caption);
}

// A later input of the same field, list, group or box says what it holds now.
bool replaces(const UserInput& later, const UserInput& earlier) {
    if (later.kind != earlier.kind)
        return false;
    switch (later.kind) {
    case Kind::Typed:
    case Kind::Chosen:
    case Kind::Checkbox:
    case Kind::Files:
    case Kind::Password:
        return sameTarget(later.target, earlier.target);
    case Kind::Radio:
        return later.target.name == earlier.target.name;
    case Kind::Link:
    case Kind::Press:
        return false;
    }
    return false;
}

void keepInput(std::vector<UserInput>& inputs, const UserInput& input) {
    for (UserInput& earlier : inputs)
        if (replaces(input, earlier)) {
            earlier = input;
            return;
        }
    // A form sent again: its press comes once, last.
    if (input.kind == Kind::Press)
        std::erase_if(inputs, [&](const UserInput& earlier) {
            return earlier.kind == Kind::Press && sameTarget(earlier.target, input.target);
        });
    inputs.push_back(input);
}

bool usesPlaceholder(const FlowAction& action, std::string_view placeholder) {
    const auto holds = [&](const std::string& text) {
        return text.find(placeholder) != std::string::npos;
    };
    return holds(action.target) || holds(action.value) ||
           std::any_of(action.otherTargets.begin(), action.otherTargets.end(), holds);
}

// `read city` and `read e-mail` where the flow first needs them.
void readWhereNeeded(Flow& flow) {
    const struct {
        const char* placeholder;
        FlowVerb verb;
    } kReads[] = {{"{City}", FlowVerb::ReadCity}, {"{E-mail}", FlowVerb::ReadEmail}};
    for (const auto& read : kReads) {
        std::vector<std::vector<FlowAction>*> lists{&flow.start};
        for (FlowPage& page : flow.pages)
            lists.push_back(&page.actions);
        for (std::vector<FlowAction>* actions : lists) {
            const auto first =
                std::find_if(actions->begin(), actions->end(), [&](const FlowAction& action) {
                    return usesPlaceholder(action, read.placeholder);
                });
            if (first != actions->end()) {
                actions->insert(first, FlowAction{.verb = read.verb});
                break;
            }
        }
    }
}

std::string quotedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// A line the page came to show once the files chosen were sent: the count in
// it is the posting's picture count.
std::optional<std::string> countShown(const std::vector<std::string>& before,
                                      const std::vector<std::string>& after, std::size_t count) {
    const std::string number = std::to_string(count);
    for (const std::string& line : after) {
        if (std::find(before.begin(), before.end(), line) != before.end() || line.size() > 80)
            continue;
        for (std::size_t at = line.find(number); at != std::string::npos;
             at = line.find(number, at + 1)) {
            const bool starts =
                at == 0 || std::isdigit(static_cast<unsigned char>(line[at - 1])) == 0;
            const std::size_t end = at + number.size();
            const bool ends =
                end == line.size() || std::isdigit(static_cast<unsigned char>(line[end])) == 0;
            if (starts && ends)
                return placeholderLiteral(line.substr(0, at)) + "{Picture Count}" +
                       placeholderLiteral(line.substr(end));
        }
    }
    return std::nullopt;
}

} // namespace

FlowRecorder::FlowRecorder(std::int16_t row, std::vector<RowValue> values,
                           std::vector<std::string> pictures)
    : row_(row), values_(std::move(values)), pictures_(std::move(pictures)) {}

void FlowRecorder::pageLoaded(const std::string& address, Document& page) {
    Visit visit{.address = address, .pattern = addressPattern(address)};
    std::string headings[3];
    for (int position = 0; position < page.length(); ++position) {
        const Element* element = page.item(position);
        if (element == nullptr)
            continue;
        const std::string tag = element->tagName();
        for (int level = 0; level < 3; ++level)
            if (equalIgnoringAsciiCase(tag, "H" + std::to_string(level + 1)) &&
                headings[level].empty())
                headings[level] = trimmed(element->text());
        if (equalIgnoringAsciiCase(tag, "A") && !element->href().empty())
            visit.links.push_back({trimmed(element->text()), element->href()});
        if (auto selector = errorSelector(*element);
            selector &&
            std::find(visit.errors.begin(), visit.errors.end(), *selector) == visit.errors.end())
            visit.errors.push_back(std::move(*selector));
    }
    for (const std::string& heading : headings)
        if (visit.heading.empty())
            visit.heading = heading;
    visit.lines = linesOf(page.text());
    visits_.push_back(std::move(visit));
}

void FlowRecorder::userInput(const UserInput& input) {
    if (!visits_.empty())
        keepInput(visits_.back().inputs, input);
}

std::size_t FlowRecorder::pages() const {
    return visits_.empty() ? 0 : visits_.size() - 1;
}

std::size_t FlowRecorder::actions() const {
    std::size_t count = 0;
    for (const Visit& visit : visits_)
        count += visit.inputs.size();
    return count;
}

std::optional<std::pair<std::size_t, std::size_t>> FlowRecorder::lastPress() const {
    for (std::size_t v = visits_.size(); v-- > 0;) {
        const std::vector<UserInput>& inputs = visits_[v].inputs;
        for (std::size_t i = inputs.size(); i-- > 0;)
            if (inputs[i].kind == Kind::Press)
                return v + 1 < visits_.size() ? std::optional(std::pair{v, i}) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<FlowRecorder::Link> FlowRecorder::postingLink(const Visit& visit) const {
    for (const Link& link : visit.links) {
        const bool readsAsAddress = link.text.starts_with("http") || link.text.starts_with("/");
        const bool postingPage = std::any_of(visits_.begin(), visits_.end(), [&](const Visit& v) {
            return &v != &visit &&
                   (v.address == link.href ||
                    (&v != &visits_.front() && addressMatches(v.pattern, link.href)));
        });
        if (readsAsAddress && !postingPage)
            return link;
    }
    return std::nullopt;
}

std::optional<FlowRecorder::Outcome> FlowRecorder::outcome() const {
    const auto press = lastPress();
    if (!press)
        return std::nullopt;
    const Visit& page = visits_[press->first + 1];
    const auto link = postingLink(page);
    return Outcome{page.address, link ? link->href : page.address};
}

std::vector<FlowRecorder::RecordedPage> FlowRecorder::groupPages(std::size_t end) const {
    std::vector<RecordedPage> pages;
    for (std::size_t v = 1; v < end; ++v) {
        const Visit& visit = visits_[v];
        if (!pages.empty() && pages.back().visits.back()->pattern == visit.pattern) {
            RecordedPage& page = pages.back();
            const Visit& before = *page.visits.back();
            const bool pressed = !before.inputs.empty() && before.inputs.back().kind == Kind::Press;
            const auto newError =
                std::find_if(visit.errors.begin(), visit.errors.end(), [&](const std::string& e) {
                    return std::find(before.errors.begin(), before.errors.end(), e) ==
                           before.errors.end();
                });
            const bool sentFiles =
                std::any_of(before.inputs.begin(), before.inputs.end(),
                            [](const UserInput& input) { return input.kind == Kind::Files; });
            if (pressed && newError != visit.errors.end()) {
                // The form came back with the site's errors: the corrected values win.
                page.refusedBy = *newError;
                page.visits.push_back(&visit);
                for (const UserInput& input : visit.inputs)
                    keepInput(page.inputs, input);
                continue;
            }
            if (pressed && sentFiles) {
                // One picture a visit: the last visit says what follows the pictures.
                page.uploadsOneAVisit = true;
                page.visits.push_back(&visit);
                page.inputs = visit.inputs;
                continue;
            }
        }
        pages.push_back({.visits = {&visit}, .inputs = visit.inputs});
    }
    return pages;
}

FlowAction FlowRecorder::actionOf(const UserInput& input) const {
    const InputTarget& target = input.target;
    // What the page calls things goes into the flow as it is, braces and all.
    const std::string name = placeholderLiteral(!target.name.empty() ? target.name : target.id);
    const std::string group = placeholderLiteral(target.name);
    // What the user chose, as the row's placeholder where the row holds it.
    const auto chosen = [&](const std::string& text, FlowAction action) {
        RecordedValue recorded = recordedValue(text, values_, row_);
        action.target = recorded.text;
        if (recorded.note.starts_with("typed as is"))
            recorded.note.replace(0, 5, "chosen");
        action.note = recorded.note;
        // A literal choice may also be found by its value; a placeholder's may not.
        if (recorded.literal && !input.optionValue.empty() && input.optionValue != text) {
            action.otherTargets = {placeholderLiteral(input.optionValue)};
            action.otherBy = {FlowMatch::Value};
        }
        return action;
    };
    switch (input.kind) {
    case Kind::Link:
        return {.verb = FlowVerb::FollowLink,
                .target = recordedValue(target.caption, values_, row_).text};
    case Kind::Typed: {
        const RecordedValue recorded = recordedValue(input.value, values_, row_);
        return {.verb = FlowVerb::SetField,
                .target = name,
                .by = FlowMatch::Name,
                .value = recorded.text,
                .note = recorded.note};
    }
    case Kind::Password:
        return {.verb = FlowVerb::LeaveToUser,
                .target = name,
                .by = FlowMatch::Name,
                .note = "a password is never recorded: the user types it"};
    case Kind::Chosen:
        return chosen(input.value,
                      {.verb = FlowVerb::ChooseOption, .by = FlowMatch::Text, .in = name});
    case Kind::Radio:
        if (trimmed(target.label).empty())
            return {.verb = FlowVerb::ChooseRadio,
                    .target = placeholderLiteral(target.value),
                    .by = FlowMatch::Value,
                    .in = group};
        return chosen(trimmed(target.label),
                      {.verb = FlowVerb::ChooseRadio, .by = FlowMatch::Text, .in = group});
    case Kind::Checkbox:
        return {.verb = input.checked ? FlowVerb::Tick : FlowVerb::Clear,
                .target = name,
                .by = FlowMatch::Name};
    case Kind::Files:
        return {.verb = FlowVerb::UploadPictures, .target = group, .by = FlowMatch::Name};
    case Kind::Press:
        break;
    }
    // The way least likely to change first: its own name, then its caption, then its value.
    std::vector<std::pair<std::string, FlowMatch>> ways;
    if (!target.name.empty() && !target.nameShared)
        ways.emplace_back(group, FlowMatch::Name);
    if (!trimmed(target.caption).empty())
        ways.emplace_back(placeholderLiteral(trimmed(target.caption)), FlowMatch::Caption);
    if (!target.value.empty() && target.value != trimmed(target.caption))
        ways.emplace_back(placeholderLiteral(target.value), FlowMatch::Value);
    if (ways.empty())
        ways.emplace_back(placeholderLiteral(target.id), FlowMatch::Name);
    FlowAction press{.verb = FlowVerb::Press, .target = ways[0].first, .by = ways[0].second};
    for (std::size_t i = 1; i < ways.size(); ++i) {
        press.otherTargets.push_back(ways[i].first);
        press.otherBy.push_back(ways[i].second);
    }
    return press;
}

std::vector<FlowAction> FlowRecorder::actionsOf(const std::vector<UserInput>& inputs,
                                                const Visit& visit, bool lastPressPublishes) const {
    std::vector<FlowAction> actions;
    std::size_t lastPressAt = inputs.size();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const UserInput& input = inputs[i];
        const bool pressNext = i + 1 < inputs.size() && inputs[i + 1].kind == Kind::Press;
        if (input.kind == Kind::Files) {
            FlowAction upload = actionOf(input);
            std::vector<std::string> rows = pictures_;
            std::vector<std::string> chosen = input.files;
            std::sort(rows.begin(), rows.end());
            std::sort(chosen.begin(), chosen.end());
            if (chosen != rows)
                upload.note = "the files chosen (" + quotedNames(input.files) + ") are not row " +
                              std::to_string(row_) + "'s pictures: each row's own are sent";
            actions.push_back(std::move(upload));
            if (pressNext && !input.multiple) {
                ++i; // the press that sends the one picture is the upload's own
                continue;
            }
            // Several at once, sent by the page's script: its count, shown, is waited for.
            if (pressNext)
                if (auto line =
                        countShown(visit.lines, inputs[i + 1].pageLines, input.files.size()))
                    actions.push_back({.verb = FlowVerb::WaitFor, .target = *line});
            continue;
        }
        if (input.kind == Kind::Press)
            lastPressAt = actions.size();
        actions.push_back(actionOf(input));
    }
    if (lastPressPublishes && lastPressAt < actions.size())
        actions[lastPressAt].publishes = true;
    return actions;
}

Flow FlowRecorder::flow(const std::string& name, const std::string& homePage) const {
    Flow flow{.name = name, .homePage = homePage};
    if (visits_.empty())
        return flow;
    flow.start = actionsOf(visits_.front().inputs, visits_.front(), false);
    const auto press = lastPress();
    const std::size_t end = press ? press->first + 1 : visits_.size();
    const std::vector<RecordedPage> pages = groupPages(end);
    // Pages that share an address are told apart by their headings.
    std::map<std::string, int> sharing;
    for (const RecordedPage& page : pages)
        ++sharing[page.visits.front()->pattern];
    std::set<std::string> names;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const RecordedPage& page = pages[p];
        const Visit& first = *page.visits.front();
        const Visit& last = *page.visits.back();
        FlowPage flowPage{.name = uniqueName(pageNameOf(first.heading, first.pattern), names),
                          .recognise = {.address = first.pattern}};
        if (sharing[first.pattern] > 1)
            flowPage.recognise.text = first.heading;
        if (!page.refusedBy.empty())
            flow.pages.push_back(
                {.name = uniqueName("refused form", names),
                 .recognise = {.address = first.pattern, .element = page.refusedBy},
                 .outcome = FlowOutcome::Refused,
                 .words = {page.refusedBy},
                 .note = "The form came back with the site's errors: the row "
                         "fails with them."});
        const bool lastPage = p + 1 == pages.size() && press;
        if (page.uploadsOneAVisit) {
            flowPage.note = "One picture a visit: the page comes back with each.";
            // The file input the user chose a picture in, whatever came before it.
            const UserInput* files = nullptr;
            for (const Visit* visit : page.visits) {
                const auto found =
                    std::find_if(visit->inputs.begin(), visit->inputs.end(),
                                 [](const UserInput& input) { return input.kind == Kind::Files; });
                if (found != visit->inputs.end()) {
                    files = &*found;
                    break;
                }
            }
            flowPage.actions.push_back(actionOf(files ? *files : UserInput{.kind = Kind::Files}));
        }
        for (FlowAction& action : actionsOf(page.inputs, last, lastPage))
            flowPage.actions.push_back(std::move(action));
        flow.pages.push_back(std::move(flowPage));
    }
    if (press) {
        const Visit& reached = visits_[press->first + 1];
        FlowPage published{.name = uniqueName(pageNameOf(reached.heading, reached.pattern), names),
                           .recognise = {.address = reached.pattern, .text = reached.heading},
                           .outcome = FlowOutcome::Published,
                           .note = "The posting's end: what the site says once it has taken it."};
        if (const auto link = postingLink(reached))
            if (auto selector = linkSelector(link->href))
                published.words = {*selector};
        flow.pages.push_back(std::move(published));
    }
    readWhereNeeded(flow);
    return flow;
}

} // namespace quillmoor
