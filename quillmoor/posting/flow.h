#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// What one action of a page does. Each has one entry in the table of verbs
// (flow_verbs.h), which says how a flow file writes it and what it takes.
enum class FlowVerb {
    FollowLink,     // the link whose text holds `target`
    SetField,       // the field named `target` gets `value`
    ChooseOption,   // in the <select> named `in`, the option `target`
    ChooseRadio,    // in the radio group named `in`, the button `target`
    Tick,           // the checkbox named `target`
    Clear,          // the checkbox named `target`
    Press,          // the button `target`, <button> and <input> alike
    UploadPictures, // the row's pictures through the file input named `target` (any when empty)
    WaitFor,        // until `target` (a text, or an element) is on the page
    WaitGone,       // until `target` is no longer on the page
    LeaveToUser,    // when the page holds the field or frame `target`: the user finishes it
    GoHome,         // open the home page
    NextRow,        // the row counter moves on: the next posting takes the next row
    ReadCity,       // the row's city cell is read (and marked) for {City}; empty fails the page
    ReadEmail,      // the row's e-mail cell is read (and marked) for {E-mail}
};

// How an action's `target` is looked for.
enum class FlowMatch {
    Text,    // the element's visible text: a link's, an option's, a radio button's own label
    Name,    // its name attribute
    Caption, // a button's caption
    Value,   // its value attribute
    Element, // a small selector: `tag`, `#id`, `tag[attr=value]`, `[attr=value]`
};

// Where in a flow file something was written, for the messages that name it.
struct FlowPlace {
    std::string file;
    int line = 0;   // from 1; 0 for a flow built into the program
    int column = 0; // from 1
};

// When an action runs: its value, placeholders filled, reads as yes (not
// empty, not "no", "false", "0", "n" or "-"), or with `unless` as no.
struct FlowCondition {
    std::string value;
    bool unless = false;
};

struct FlowAction {
    FlowVerb verb = FlowVerb::GoHome;
    // Texts with placeholders ({City}, {Title}, a column's letters, a heading).
    std::string target = {};
    FlowMatch by = FlowMatch::Text;
    std::string value = {};
    std::string in = {}; // the <select> or radio group, by name
    // The other ways to find the target and the group, tried in order when
    // the first is not on the page: `press: [Continue, Next]`.
    std::vector<std::string> otherTargets = {};
    std::vector<std::string> otherGroups = {};
    // How each of the other targets is looked for, when not all as `by`.
    std::vector<FlowMatch> otherBy = {};
    std::optional<FlowCondition> condition = {};
    // Skipped, not failed, when its target is not on the page.
    bool optional = false;
    // The press that publishes the ad: a rehearsal stops before it, and the
    // run record notes the row before it is made.
    bool publishes = false;
    FlowPlace place = {};
    // Written above it as a comment (a recorded flow's notes); never read.
    std::string note = {};
};

// How a page is told: every condition given must hold. A page without any
// is told by its place in the order alone.
struct PageRecognition {
    std::string address = {}; // a pattern: `*` stands for any run of characters
    std::string text = {};    // the page's text holds it (ignoring case)
    std::string element = {}; // the page holds such an element (FlowMatch::Element)

    bool empty() const { return address.empty() && text.empty() && element.empty(); }
};

// What reaching a page means for the row.
enum class FlowOutcome {
    Published, // the page confirms the posting: its address is recorded
    Awaiting,  // the site asks to confirm by e-mail: recorded so, never posted again
    Refused,   // the form came back with the site's own words: the row fails with them
    Limited,   // posted to too fast: the batch ends, the row not published
    Renewed,   // the site renewed the posting
    Deleted,   // the site deleted the posting
};

// What a posting of the flow does: put a row's ad out, or keep one that is
// out alive.
enum class FlowTask { Post, Renew, Edit, Delete };

struct FlowPage {
    std::string name;
    PageRecognition recognise = {};
    std::vector<FlowAction> actions = {};
    std::optional<FlowOutcome> outcome = {};
    // The elements that may hold the site's own words for the outcome
    // (FlowMatch::Element), tried in order; the page's text when none is there.
    std::vector<std::string> words = {};
    FlowPlace place = {};
    std::string note = {}; // written above it as a comment; never read
};

struct Flow {
    std::string name;
    std::string homePage = {};
    // Counted: each completion runs the next page in order, whatever loaded
    // (the built-in flow). Otherwise each completion runs the page it recognises.
    bool counted = false;
    // What starting a posting does on the page then shown (F2).
    std::vector<FlowAction> start = {};
    std::vector<FlowPage> pages = {};
    // Keeping the ads alive: the address a posting is managed at ({Posting ID}
    // in it, relative to the home page or absolute), how long after its
    // publish or last renewal it may be renewed, and each task's pages. An
    // edit walks its own pages, then the posting's.
    std::string managePage = {};
    std::optional<std::chrono::minutes> renewAfter = {};
    std::vector<FlowPage> renew = {};
    std::vector<FlowPage> edit = {};
    std::vector<FlowPage> deleting = {};

    const std::vector<FlowPage>& tasked(FlowTask task) const {
        switch (task) {
        case FlowTask::Renew:
            return renew;
        case FlowTask::Edit:
            return edit;
        case FlowTask::Delete:
            return deleting;
        case FlowTask::Post:
            break;
        }
        return pages;
    }
};

// "renew", "edit", "delete"; "post" for a posting.
std::string_view flowTaskName(FlowTask task);
std::optional<FlowTask> flowTaskNamed(std::string_view name);

} // namespace quillmoor
