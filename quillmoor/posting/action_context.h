#pragma once

#include "page_operations.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmoor {

// What an action looked for and did not find; nothing when it acted.
using Missing = std::optional<std::string>;

// What one action of a page did: what it looked for and did not find, and
// whether the page's later actions wait (for the user, or for the page to
// come back).
struct ActionResult {
    Missing missing = {};
    // What it acts on is not on the page (yet): a recognised page reads the
    // page again until it is, within the page's deadline.
    bool absent = false;
    bool stop = false;
    // The page is read again before the page goes on: from the next action
    // (an upload the page sends itself).
    bool lookBeforeNext = false;
    // What a rehearsal reports of it: what was chosen or filled.
    std::string done = {};
};

// An action's text with its placeholders filled, or why it cannot be.
struct FilledText {
    std::string text = {};
    Missing missing = {};
};

// What the verbs of a flow may use of the page and of the posting under way;
// the posting engine gives it.
class ActionContext {
public:
    virtual ~ActionContext() = default;
    virtual PageOperations& page() = 0;
    virtual FilledText fill(const std::string& text) = 0;
    virtual bool rehearsing() const = 0;
    // The press or link that may have sent the posting, for a rehearsal that
    // got further than it should: "pressing "publish"".
    virtual void sent(const std::string& how) = 0;
    // Before the press that publishes: a rehearsal ends there; a batch notes
    // the row first, and false means it could not.
    virtual void endRehearsalBefore(const std::string& press) = 0;
    virtual bool notePublishing() = 0;
    // The pictures of the posting's ad not sent yet; `count` of them are now.
    virtual std::vector<std::string> picturesToSend() const = 0;
    virtual void picturesSent(std::size_t count) = 0;
    // The same step runs again at the next completion.
    virtual void holdStep() = 0;
    // The page is the user's to finish.
    virtual void leaveToUser() = 0;
    virtual void goHome() = 0;
    virtual void moveRowOn() = 0;
    // The row's city and e-mail address for {City} and {E-mail}, their cells
    // marked unless rehearsing; what is missing when the row has no city.
    virtual Missing readCity() = 0;
    virtual void readEmail() = 0;
};

} // namespace quillmoor
