#pragma once

#include "document.h"

#include <memory>
#include <string>

namespace quillmoor {

// The browser pane as the engine uses it. Navigation returns at once; the new
// page announces itself later as a completion event.
class BrowserPane {
public:
    virtual ~BrowserPane() = default;
    virtual void navigate(const std::string& address) = 0;
    // The top-level document now shown.
    virtual std::shared_ptr<Document> document() = 0;
    // The address of the page now shown or being loaded.
    virtual std::string address() const = 0;
    // The page did not come in time and may never answer again (a script
    // that never yields holds it): let it go, so that the next navigation
    // starts on a fresh one.
    virtual void abandonPage() = 0;
    // Whether the completion being handled is the top-level page's, not a frame's.
    virtual bool completingTopPage() const { return true; }
    // Reads the page shown once more, a moment after it has answered the
    // actions sent, without a new load (a page that works by script); the
    // pane's look handler runs on that reading. Dropped when a new page loads.
    virtual void lookAgain() {}
    // Switches to the browser profile (cookies, storage, the site's login) of
    // `account`; empty is the user's own. The page shown is dropped: the
    // caller navigates next. Nothing when that profile is already in use.
    // Gives whether it switched.
    virtual bool useAccount(const std::string& account) {
        (void)account;
        return false;
    }
};

} // namespace quillmoor
