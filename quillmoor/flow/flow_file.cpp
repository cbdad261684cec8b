/*
 * Turns a flow's YAML text into a Flow, or into a list of errors with their places. loadFlowFile
 * reads a file up to a size limit and passes its text to parseFlow, which gives it to a fresh
 * FlowReader; classicFlow sends the built-in text the same way, once. The reader walks the YAML
 * tree top down, from pages to actions to their modifiers, and goes on after a mistake where it
 * can, so that one reading tells several. Checks that need the whole flow, such as where it
 * publishes, follow the walk. A single recorded error refuses the flow, so a helper may leave a
 * half-read value behind once it has recorded one.
 */
#include "flow_file.h"

#include "builtin_flows.h"
#include "element_selector.h"
#include "flow_verbs.h"
#include "placeholders.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

namespace quillmoor {
namespace {

// In bytes: 1,048,576. A file of exactly this size is still accepted.
constexpr std::size_t kLargestFile = 1 << 20;
// Aliases let a small file name the same node many times over: the walk stops
// long before that costs anything.
constexpr std::size_t kMostNodes = 100000;

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Built from the verb table on each call, so the error messages name a new verb as soon as the
// table has it.
std::string verbList() {
    std::string list;
    for (const FlowVerbForm& form : flowVerbForms())
        list += (list.empty() ? "" : ", ") + std::string(form.key);
    return list;
}

// Reads one text only: the errors, the entry count and the task keys gather in its fields and are
// not reset, so a second read would start with what the first one left.
class FlowReader {
public:
    explicit FlowReader(std::string file) : file_(std::move(file)) {}

    // Gives either the flow or the errors, not both. Broken YAML and a root that is no mapping end
    // the reading at once, since there is nothing to walk; other mistakes are gathered until the
    // end.
    FlowLoad read(std::string_view yaml) {
        YAML::Node root;
        try {
            root = YAML::Load(std::string(yaml));
        } catch (const YAML::Exception& error) {
            errors_.push_back({placeOf(error.mark), error.msg});
            return errors_;
        }
        Flow flow;
        if (!root.IsMap()) {
            fail(root, "a flow is a mapping with \"flow\", \"pages\" and the other keys");
            return errors_;
        }
        // These tell a missing key from one that was read: an empty name counts as given, while a
        // name that is no text gets both its own error and the one about the missing name.
        bool named = false;
        bool paged = false;
        forEachKey(root, [&](const std::string& key, const YAML::Node& value) {
            if (key == "flow")
                named = scalar(value, flow.name);
            else if (key == "home page")
                scalar(value, flow.homePage);
            else if (key == "counted")
                boolean(value, flow.counted);
            else if (key == "start")
                flow.start = actions(value);
            else if (key == "pages")
                paged = pages(value, flow.pages);
            else if (key == "manage page")
                scalar(value, flow.managePage);
            else if (key == "renew after")
                duration(value, flow.renewAfter);
            else if (const auto task = taskNamed(key)) {
                // The place is taken before pages() runs: the mappings inside the pages go through
                // forEachKey too and move key_ on to their own keys.
                taskKeys_.emplace_back(*task, placeOf(key_));
                pages(value, *taskPages(flow, *task));
            } else
                unknownKey("unknown key " + quoted(key) +
                           " (a flow has: flow, home page, counted, start, pages, manage page, "
                           "renew after, renew, edit, delete)");
        });
        // Runs after the walk because keys may come in any order: "renew" can stand before "manage
        // page", "counted" or the posting pages it is checked against.
        checkTasks(flow);
        if (!named)
            fail(root, "the flow has no name: give it one with \"flow: NAME\"");
        if (!paged)
            fail(root, "the flow has no pages: list them under \"pages:\"");
        requirePublishingMark(flow);
        // Only a counted flow may leave out "when:", because its pages are told apart by their
        // order. The pages of tasks are checked here as well as those of posting.
        if (!flow.counted)
            for (const FlowPage& page : allPages(flow))
                if (page.recognise.empty())
                    errors_.push_back({page.place, "the page " + quoted(page.name) +
                                                       " says nothing to recognise it by: give "
                                                       "it \"when:\" (or make the flow counted)"});
        if (!errors_.empty())
            return errors_;
        return flow;
    }

private:
    // The keys of a task's pages: "renew", "edit", "delete"; a posting's are "pages".
    static std::optional<FlowTask> taskNamed(std::string_view key) {
        // A posting is a task to flowTaskNamed, but not a key here: turning Post into nothing
        // makes its name an unknown key. An unknown name is nothing already and passes through
        // unchanged.
        const auto task = flowTaskNamed(key);
        return task == FlowTask::Post ? std::nullopt : task;
    }

    // Whatever is neither Renew nor Edit gets the delete pages, so Post must be kept out
    // beforehand, as taskNamed does.
    static std::vector<FlowPage>* taskPages(Flow& flow, FlowTask task) {
        return task == FlowTask::Renew  ? &flow.renew
               : task == FlowTask::Edit ? &flow.edit
                                        : &flow.deleting;
    }

    // Gives copies, so the result does not depend on the flow afterwards, and changing a page in
    // it changes nothing in the flow.
    static std::vector<FlowPage> allPages(const Flow& flow) {
        std::vector<FlowPage> all = flow.pages;
        for (const auto* task : {&flow.renew, &flow.edit, &flow.deleting})
            all.insert(all.end(), task->begin(), task->end());
        return all;
    }

    // "48 hours": a whole number and minutes, hours or days.
    void duration(const YAML::Node& node, std::optional<std::chrono::minutes>& into) {
        std::string text;
        if (!scalar(node, text))
            return;
        // Singular and plural are both accepted whatever the number, so "1 hours" reads as 60
        // minutes.
        static constexpr struct {
            std::string_view unit;
            int minutes;
        } kUnits[] = {{"minute", 1}, {"minutes", 1}, {"hour", 60},
                      {"hours", 60}, {"day", 1440},  {"days", 1440}};
        std::istringstream words(text);
        long long count = -1;
        std::string unit;
        std::string more;
        words >> count >> unit;
        // The order matters: fail() must be asked before the third extraction, which is expected
        // to fail at the end of the text. "1.5 hours" reads as 1, then ".5", then finds "hours"
        // left over and is refused. Zero is accepted; a number too large for the stream sets
        // fail().
        const bool whole = !words.fail() && !(words >> more) && count >= 0 && count <= 100000;
        for (const auto& known : kUnits)
            if (whole && unit == known.unit) {
                // "48 hours" gives 48 * 60 = 2880 minutes. The largest, 100000 days, gives
                // 144,000,000, which still fits the minutes type; raising the limit on the count
                // needs that checked again.
                into = std::chrono::minutes(count * known.minutes);
                return;
            }
        fail(node, "\"renew after\" is a whole number and minutes, hours or days, such as "
                   "\"48 hours\", not " +
                       quoted(text));
    }

    // Each task needs the address it starts at, and says where it changes
    // the posting, as posting does.
    void checkTasks(const Flow& flow) {
        // Goes by the keys that were read, not by the lists of pages, so a task whose pages came
        // out empty is still checked.
        for (const auto& [task, place] : taskKeys_) {
            const std::vector<FlowPage>& pages = flow.tasked(task);
            // Hides the member of the same name: these errors point at the task's key, as no
            // single node inside the task is to blame.
            const auto fail = [&, place = place](std::string message) {
                errors_.push_back({place, std::move(message)});
            };
            // The other checks are skipped for a counted flow, since mending them would not make
            // its tasks allowed.
            if (flow.counted) {
                fail("a counted flow has no tasks: its pages come in their order");
                continue;
            }
            if (flow.managePage.empty())
                fail(quoted(flowTaskName(task)) +
                     " starts at the posting's own page: give the flow \"manage page:\" "
                     "(with {Posting ID} in it)");
            const auto marks = [](const std::vector<FlowPage>& list) {
                return std::any_of(list.begin(), list.end(), [](const FlowPage& page) {
                    return std::any_of(page.actions.begin(), page.actions.end(),
                                       [](const FlowAction& a) { return a.publishes; });
                });
            };
            // Edit alone may borrow the mark from the posting pages; renew and delete need one
            // among their own. A mark in "start" does not count for any task.
            if (!marks(pages) && !(task == FlowTask::Edit && marks(flow.pages)))
                fail("no press of the " + quoted(flowTaskName(task)) +
                     " pages is marked \"publishes: true\": a rehearsal would not know "
                     "where to stop, and a batch could not note the row before it "
                     "changes the posting");
        }
        if (!flow.managePage.empty() && flow.managePage.find("{Posting ID}") == std::string::npos)
            errors_.push_back({{file_, 0, 0}, "\"manage page\" names no {Posting ID}"});
    }

    // A flow that can publish says where: a rehearsal stops there, and a
    // batch notes the row first.
    void requirePublishingMark(const Flow& flow) {
        const auto marked = [](const std::vector<FlowAction>& actions) {
            return std::any_of(actions.begin(), actions.end(),
                               [](const FlowAction& action) { return action.publishes; });
        };
        // One mark in "start" or on any posting page is enough. The marks of task pages are left
        // to checkTasks.
        if (marked(flow.start) ||
            std::any_of(flow.pages.begin(), flow.pages.end(),
                        [&](const FlowPage& page) { return marked(page.actions); }))
            return;
        // Without a mark the flow is refused only if a posting page has an outcome that means the
        // posting went through, published or awaiting. The error points at the first such page; a
        // flow with no such outcome needs no mark.
        const auto publishing =
            std::find_if(flow.pages.begin(), flow.pages.end(), [](const FlowPage& page) {
                return page.outcome == FlowOutcome::Published ||
                       page.outcome == FlowOutcome::Awaiting;
            });
        if (publishing != flow.pages.end())
            errors_.push_back({publishing->place,
                               "no press is marked \"publishes: true\": a rehearsal would not know "
                               "where to stop, and a batch could not note the row before it "
                               "publishes"});
    }

    // A node the file does not hold (an empty file's) has no mark: its start then.
    FlowPlace placeOf(const YAML::Mark& mark) const {
        if (mark.line < 0)
            return {file_, 1, 1};
        return {file_, mark.line + 1, mark.column + 1};
    }
    FlowPlace placeOf(const YAML::Node& node) const { return placeOf(node.Mark()); }

    void fail(const YAML::Node& node, std::string message) {
        errors_.push_back({placeOf(node), std::move(message)});
    }

    // To be asked once for each key of a mapping and each entry of a list, before it is read; on
    // false the caller must stop its loop. The count runs over the whole text, so nesting does not
    // start it afresh.
    bool counted(const YAML::Node& node) {
        if (++nodes_ <= kMostNodes)
            return true;
        // Told once, at entry 100001. Loops further out call this again while they unwind, and
        // they get false without another message.
        if (nodes_ == kMostNodes + 1)
            fail(node, "the flow is too large (more than 100000 entries, aliases counted)");
        return false;
    }

    // Calls `each` for the keys of a mapping in their order. A key that is no plain text or that
    // came before is told and skipped, so the first value of a repeated key stands. `each` may
    // therefore rely on seeing a key once.
    template <typename Each> void forEachKey(const YAML::Node& map, const Each& each) {
        std::set<std::string> seen;
        for (const auto& entry : map) {
            if (!counted(entry.first))
                return;
            std::string key;
            if (!entry.first.IsScalar()) {
                fail(entry.first, "a key must be plain text");
                continue;
            }
            key = entry.first.Scalar();
            if (!seen.insert(key).second) {
                fail(entry.first, "the key " + quoted(key) + " is given twice");
                continue;
            }
            // Must be set before the call, since unknownKey takes its place from here. After
            // `each` has read a nested mapping it holds a key of that one, so a callback that
            // needs its own key's place takes it first.
            key_ = entry.first;
            each(key, entry.second);
        }
    }

    // Takes the text as written, so a number or true is a text as well. A key with nothing after
    // it holds a null, not a text, and fails. On failure `into` keeps what it had, which is how
    // defaults survive.
    bool scalar(const YAML::Node& node, std::string& into) {
        if (!node.IsScalar()) {
            fail(node, "expected a text here");
            return false;
        }
        into = node.Scalar();
        return true;
    }

    void boolean(const YAML::Node& node, bool& into) {
        std::string text;
        if (!scalar(node, text))
            return;
        // Only these two spellings count; "yes" or "True" is an error, and the default stays.
        if (text == "true" || text == "false")
            into = text == "true";
        else
            fail(node, "expected true or false, not " + quoted(text));
    }

    // A text that may hold placeholders: its braces must pair up.
    void placeholderText(const YAML::Node& node, std::string& into) {
        if (!scalar(node, into))
            return;
        // The pieces are thrown away and the second callback refuses no name, so only an error in
        // the splitting itself is told here. The text is kept whole, with its placeholders
        // unfilled.
        if (auto error = splitPlaceholders(
                into, [](std::string_view) {},
                [](std::string_view) -> std::optional<PlaceholderError> { return std::nullopt; }))
            fail(node, error->reason);
    }

    // The parsed form is dropped and the text is kept: parsing here only makes a bad selector show
    // up with its place when the flow is loaded.
    void selector(const YAML::Node& node, std::string& into) {
        if (scalar(node, into) && !parseElementSelector(into))
            fail(node,
                 quoted(into) +
                     " is no element this program can look for (write a tag, then any of #id, "
                     ".class, [attribute], [attribute=value], [attribute*=value], "
                     "[attribute^=value] or [attribute$=value])");
    }

    // A text, or a list of texts tried in order: the first, and the others.
    using ReadOne = void (FlowReader::*)(const YAML::Node&, std::string&);
    // `readOne` decides how each text is checked: as a selector or as a text with placeholders.
    // The list A, B, C gives `first` = A and `others` = B, C; a single text leaves `others` alone.
    void alternatives(const YAML::Node& node, ReadOne readOne, std::string& first,
                      std::vector<std::string>& others) {
        if (!node.IsSequence()) {
            (this->*readOne)(node, first);
            return;
        }
        if (node.size() == 0) {
            fail(node, "an empty list names nothing: give one or more, tried in order");
            return;
        }
        bool firstRead = false;
        for (const YAML::Node& entry : node) {
            if (!counted(entry))
                return;
            std::string text;
            (this->*readOne)(entry, text);
            // Decided by position, not by whether the text was good: an entry that failed still
            // takes its slot, so later texts keep their places.
            if (std::exchange(firstRead, true))
                others.push_back(std::move(text));
            else
                first = std::move(text);
        }
    }

    // Puts the alternatives back into one list, in the order they are tried, as words have no
    // separate first one.
    void wordsElements(const YAML::Node& node, std::vector<std::string>& into) {
        std::string first;
        std::vector<std::string> others;
        alternatives(node, &FlowReader::selector, first, others);
        into.push_back(std::move(first));
        into.insert(into.end(), others.begin(), others.end());
    }

    // True even when the list is malformed or empty: that has its own error, and read() would
    // otherwise add that the flow has no pages. Names must differ within one list only, so a renew
    // page may share its name with a posting page.
    bool pages(const YAML::Node& node, std::vector<FlowPage>& into) {
        if (!node.IsSequence() || node.size() == 0) {
            fail(node, "\"pages\" is a list of pages, each starting \"- page: NAME\"");
            return true;
        }
        std::set<std::string> names;
        for (const YAML::Node& entry : node) {
            if (!counted(entry))
                break;
            FlowPage page = this->page(entry);
            if (!page.name.empty() && !names.insert(page.name).second)
                fail(entry, "two pages are named " + quoted(page.name));
            into.push_back(std::move(page));
        }
        return true;
    }

    // The place is set before anything can fail, because the checks after the walk use it when no
    // YAML node is at hand any more.
    FlowPage page(const YAML::Node& node) {
        FlowPage page;
        page.place = placeOf(node);
        if (!node.IsMap()) {
            fail(node, "a page is a mapping starting \"page: NAME\"");
            return page;
        }
        bool named = false;
        forEachKey(node, [&](const std::string& key, const YAML::Node& value) {
            if (key == "page")
                named = scalar(value, page.name);
            else if (key == "when")
                recognition(value, page.recognise);
            else if (key == "do")
                page.actions = actions(value);
            else if (key == "outcome")
                outcome(value, page.outcome);
            else if (key == "words")
                wordsElements(value, page.words);
            else
                unknownKey("unknown key " + quoted(key) +
                           " (a page has: page, when, do, outcome, words)");
        });
        if (!named)
            fail(node, "the page has no name: give it one with \"page: NAME\"");
        // Asked after all keys are read, since "words" may stand before "outcome". An unknown
        // outcome leaves it unset, so words beside it bring this message too.
        if (!page.words.empty() && !page.outcome)
            fail(node, "\"words\" belong to an outcome: give the page \"outcome:\" too");
        return page;
    }

    void outcome(const YAML::Node& node, std::optional<FlowOutcome>& into) {
        std::string name;
        if (!scalar(node, name))
            return;
        into = flowOutcomeNamed(name);
        if (!into)
            fail(node, "unknown outcome " + quoted(name) +
                           " (the outcomes: published, awaiting, refused, limited, renewed, "
                           "deleted)");
    }

    // An empty mapping passes here; in a flow that is not counted, read() then tells that the page
    // has nothing to recognise it by.
    void recognition(const YAML::Node& node, PageRecognition& into) {
        if (!node.IsMap()) {
            fail(node, "\"when\" is a mapping of address, holds text and holds element");
            return;
        }
        forEachKey(node, [&](const std::string& key, const YAML::Node& value) {
            if (key == "address")
                scalar(value, into.address);
            else if (key == "holds text")
                scalar(value, into.text);
            else if (key == "holds element")
                selector(value, into.element);
            else
                unknownKey("unknown key " + quoted(key) +
                           " (\"when\" has: address, holds text, holds element)");
        });
    }

    // An entry that could not be read is left out of the list, but its error is recorded, so the
    // shortened list does not reach a caller of the reader.
    std::vector<FlowAction> actions(const YAML::Node& node) {
        std::vector<FlowAction> list;
        if (!node.IsSequence()) {
            fail(node, "expected a list of actions, each starting \"- \"");
            return list;
        }
        for (const YAML::Node& entry : node) {
            if (!counted(entry))
                break;
            if (auto one = action(entry))
                list.push_back(std::move(*one));
        }
        return list;
    }

    std::optional<FlowAction> action(const YAML::Node& node) {
        // A verb that takes nothing may stand alone: "- go home".
        if (node.IsScalar()) {
            // A bare verb gets its default way of matching and no target. A verb whose target is
            // required is refused here, with a hint at the form it needs.
            const FlowVerbForm* form = flowVerbNamed(node.Scalar());
            if (form == nullptr || form->target == FlowVerbForm::Target::Required) {
                fail(node, form ? quoted(node.Scalar()) + " needs what it acts on: \"" +
                                      node.Scalar() + ": ...\""
                                : "unknown action " + quoted(node.Scalar()) +
                                      " (the actions: " + verbList() + ")");
                return std::nullopt;
            }
            return FlowAction{.verb = form->verb, .by = form->match, .place = placeOf(node)};
        }
        if (!node.IsMap()) {
            fail(node, "an action is a verb with what it acts on, such as \"follow link: TEXT\"");
            return std::nullopt;
        }
        FlowAction action{.place = placeOf(node)};
        const FlowVerbForm* form = nullptr;
        // Held back until the whole mapping is read: whether they are allowed depends on the verb,
        // and the verb may come after them.
        std::optional<YAML::Node> by;
        std::optional<YAML::Node> to;
        std::optional<YAML::Node> in;
        std::optional<YAML::Node> condition;
        // Lets the check below see whether something in this entry was told already: a misspelt
        // verb brings one error, not a second one saying there is no action.
        const std::size_t toldBefore = errors_.size();
        forEachKey(node, [&](const std::string& key, const YAML::Node& value) {
            if (key == "by")
                by = value;
            else if (key == "to")
                to = value;
            else if (key == "in")
                in = value;
            else if (key == "optional")
                boolean(value, action.optional);
            else if (key == "publishes")
                boolean(value, action.publishes);
            else if (key == "if" || key == "unless") {
                // The later of the two overwrites the earlier, which does no harm as the error
                // refuses the flow.
                if (condition)
                    unknownKey("an action runs \"if\" or \"unless\", not both");
                condition = value;
                action.condition = FlowCondition{.value = {}, .unless = key == "unless"};
                placeholderText(value, action.condition->value);
            } else if (const FlowVerbForm* verb = flowVerbNamed(key)) {
                // The first verb stays: the second is told and its value is not read, so the
                // modifiers are judged against the first.
                if (form != nullptr) {
                    unknownKey("one action per entry: " + quoted(key) + " follows " +
                               quoted(form->key) + " (start another with \"- \")");
                    return;
                }
                form = verb;
                action.verb = verb->verb;
                action.by = verb->match;
                // Bare means a key with nothing after the colon. That suits a verb with no target
                // or an optional one; a required target goes on to alternatives(), where the null
                // fails as no text.
                const bool bare = value.IsNull();
                if (verb->target == FlowVerbForm::Target::None && !bare)
                    fail(value, quoted(key) + " takes nothing after it");
                else if (verb->target == FlowVerbForm::Target::Required || !bare)
                    alternatives(value, &FlowReader::placeholderText, action.target,
                                 action.otherTargets);
            } else
                unknownKey("unknown action " + quoted(key) + " (the actions: " + verbList() +
                           "; with them: to, in, by, optional, publishes, if, unless)");
        });
        if (form == nullptr) {
            // Unless an unknown verb in it was told already.
            if (errors_.size() == toldBefore)
                fail(node, "the entry names no action (the actions: " + verbList() + ")");
            return std::nullopt;
        }
        modifiers(node, *form, action, by, to, in);
        // The checks for a publishing mark look at this flag alone, without the verb, so a flag on
        // something else would satisfy them falsely.
        if (action.publishes && action.verb != FlowVerb::Press)
            fail(node, "only a press publishes");
        return action;
    }

    // Runs once the verb's form is known and action.target with its alternatives is filled, since
    // the number of targets decides how long a list under "by" must be.
    void modifiers(const YAML::Node& node, const FlowVerbForm& form, FlowAction& action,
                   const std::optional<YAML::Node>& by, const std::optional<YAML::Node>& to,
                   const std::optional<YAML::Node>& in) {
        const std::string verb = quoted(form.key);
        if (to && !form.takesValue)
            fail(*to, verb + " takes no \"to\"");
        else if (to)
            placeholderText(*to, action.value);
        else if (form.takesValue)
            fail(node, verb + " needs the value to give: \"to: VALUE\"");
        if (in && !form.takesGroup)
            fail(*in, verb + " takes no \"in\"");
        else if (in)
            alternatives(*in, &FlowReader::placeholderText, action.in, action.otherGroups);
        if (by && by->IsSequence()) {
            // One way for each of the targets given.
            if (by->size() != action.otherTargets.size() + 1) {
                fail(*by, "\"by\" as a list gives one way for each target: " +
                              std::to_string(action.otherTargets.size() + 1) + " here");
                return;
            }
            bool first = true;
            for (const YAML::Node& way : *by) {
                // Leaving at a bad way matters: otherBy would be shorter than otherTargets, and
                // the check at the end of this method indexes both with the same number.
                const std::optional<FlowMatch> match = matchOf(way, form);
                if (!match)
                    return;
                if (std::exchange(first, false))
                    action.by = *match;
                else
                    action.otherBy.push_back(*match);
            }
        } else if (by) {
            const std::optional<FlowMatch> match = matchOf(*by, form);
            if (!match)
                return;
            action.by = *match;
        }
        // Done last because "by" can turn a target into an element after it was read as a plain
        // text with placeholders. An empty otherBy means that the one way holds for all targets;
        // otherwise it has one entry per other target.
        std::vector<std::pair<std::string, FlowMatch>> targets{{action.target, action.by}};
        for (std::size_t i = 0; i < action.otherTargets.size(); ++i)
            targets.emplace_back(action.otherTargets[i],
                                 action.otherBy.empty() ? action.by : action.otherBy[i]);
        // An empty target is passed over: the verb stood without one, or its text was empty or
        // already told as an error.
        for (const auto& [target, match] : targets)
            if (match == FlowMatch::Element && !target.empty() && !parseElementSelector(target))
                errors_.push_back(
                    {action.place, quoted(target) + " is no element this program can look for"});
    }

    // A way "by:" names, when the verb finds its targets so.
    std::optional<FlowMatch> matchOf(const YAML::Node& node, const FlowVerbForm& form) {
        std::string name;
        if (!scalar(node, name))
            return std::nullopt;
        const std::optional<FlowMatch> match = flowMatchNamed(name);
        std::string ways(flowMatchName(form.match));
        bool allowed = match == form.match;
        for (FlowMatch other : form.alternatives) {
            ways += " or " + std::string(flowMatchName(other));
            allowed = allowed || match == other;
        }
        if (allowed)
            return match;
        fail(node, quoted(form.key) + " finds its target by " + ways + ", not " + quoted(name));
        return std::nullopt;
    }

    // The key being read, for the message about a key that is unknown.
    void unknownKey(const std::string& message) { fail(key_, message); }

    std::string file_;
    // Valid only while a forEachKey callback runs.
    YAML::Node key_;
    std::vector<FlowError> errors_;
    std::size_t nodes_ = 0;
    // The task keys read, for the messages about them.
    std::vector<std::pair<FlowTask, FlowPlace>> taskKeys_;
};

} // namespace

// Gives "FILE:LINE:COLUMN: MESSAGE", the form compilers use, which many editors can jump to.
std::string FlowError::text() const {
    if (place.line == 0)
        return place.file + ": " + message; // the file as a whole
    return place.file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) +
           ": " + message;
}

// `file` is only a name for the messages; nothing is opened here.
FlowLoad parseFlow(std::string_view yaml, const std::string& file) {
    return FlowReader(file).read(yaml);
}

FlowLoad loadFlowFile(const std::string& path) {
    // Binary, so that the size is counted in the file's own bytes and line ends arrive unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::vector<FlowError>{{{path, 0, 0}, "the flow file cannot be read"}};
    std::string text;
    // Asks for one byte more than is allowed: getting 1,048,577 bytes proves the file too large
    // without reading the rest of it. A shorter file ends the read early, and gcount() tells how
    // much of the buffer is real.
    text.resize(kLargestFile + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestFile)
        return std::vector<FlowError>{{{path, 0, 0}, "the flow file is larger than 1 MiB"}};
    return parseFlow(text, path);
}

} // namespace quillmoor

namespace quillmoor {

// Parsed on the first call and kept until the program ends, so the reference may be held. The
// language makes that first call safe from several threads at once.
const Flow& classicFlow() {
    static const Flow flow = [] {
        // Needs "classic" to stay among the built-in names, as the optional is dereferenced
        // directly.
        FlowLoad load = parseFlow(*builtinFlowText("classic"), "classic.yaml");
        if (auto* errors = std::get_if<std::vector<FlowError>>(&load)) {
            // The tests load it: this is a broken build, not a user's mistake.
            for (const FlowError& error : *errors)
                std::fprintf(stderr, "quillmoor: built-in flow: %s\n", error.text().c_str());
            // There is no flow to give back and no caller could mend the built-in text, so the
            // program ends after the errors are printed.
            std::abort();
        }
        return std::get<Flow>(std::move(load));
    }();
    return flow;
}

} // namespace quillmoor
