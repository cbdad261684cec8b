#pragma once

#include "document.h"
#include "flow.h"
#include "recorded_values.h"
#include "user_input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// Recording is the flow run backwards: the pages a user's posting of one row
// loaded at the top level and what he did on each, as the page's input
// events told it, made into a flow whose values are that row's placeholders.
class FlowRecorder {
public:
    // `values`: what the recorded row holds (rowValues); `pictures`: the names
    // of its picture files; the first page loaded is the home page.
    FlowRecorder(std::int16_t row, std::vector<RowValue> values, std::vector<std::string> pictures);

    void pageLoaded(const std::string& address, Document& page);
    void userInput(const UserInput& input);

    // For the bar that shows the recording: pages after the home page, and actions.
    std::size_t pages() const;
    std::size_t actions() const;

    // The flow recorded so far, named `name`, starting at `homePage`.
    Flow flow(const std::string& name, const std::string& homePage) const;

    // The posting's end, once a press has led to a page: that page's address
    // and the posting's own, the link it shows (the page's when it has none).
    struct Outcome {
        std::string page;
        std::string posting;
    };
    std::optional<Outcome> outcome() const;

private:
    struct Link {
        std::string text;
        std::string href;
    };
    struct Visit {
        std::string address;
        std::string pattern;
        std::string heading = {};
        std::vector<std::string> lines = {};
        std::vector<Link> links = {};
        std::vector<std::string> errors = {}; // selectors of the site's error lists shown
        std::vector<UserInput> inputs = {};
    };
    // Pages of the same address and work, taken together: a form sent back
    // with the site's errors, a page come back to for one picture a visit.
    struct RecordedPage {
        std::vector<const Visit*> visits;
        std::vector<UserInput> inputs;
        bool uploadsOneAVisit = false;
        std::string refusedBy = {}; // the error list's selector
    };

    std::vector<RecordedPage> groupPages(std::size_t end) const;
    std::vector<FlowAction> actionsOf(const std::vector<UserInput>& inputs, const Visit& visit,
                                      bool lastPressPublishes) const;
    FlowAction actionOf(const UserInput& input) const;
    // The visit whose press came last, and that press's place in it.
    std::optional<std::pair<std::size_t, std::size_t>> lastPress() const;
    // The posting's own link on the page the last press led to.
    std::optional<Link> postingLink(const Visit& visit) const;

    std::int16_t row_;
    std::vector<RowValue> values_;
    std::vector<std::string> pictures_;
    std::vector<Visit> visits_;
};

} // namespace quillmoor
