#pragma once

#include "posting_store.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// What the author of a published posting may do with it from its manage page.
enum class ManageAction { Renew, Edit, Delete, Undelete };

struct ManageActionEntry {
    ManageAction action;
    std::string_view name;    // the form's action, and the journal's event
    std::string_view caption; // its button's
    std::string_view done;    // the manage page's ?done= once carried out; empty: none
    std::string_view notice;  // what the page says then
};

const ManageActionEntry& manageAction(ManageAction action);
const ManageActionEntry* manageActionNamed(std::string_view name);
const ManageActionEntry* manageActionDone(std::string_view done);

// When the posting may be renewed: `renewAfter` after it was published or last renewed.
SiteTime renewableFrom(const PublishedPosting& posting, std::chrono::seconds renewAfter);

// What the manage page offers at `now`, in its order: an active posting's
// renewal only once it is due.
std::vector<ManageAction> offeredActions(const PublishedPosting& posting, SiteTime now,
                                         std::chrono::seconds renewAfter);

// Why `action` is not carried out at `now`, in the site's words; nothing when it may be.
std::optional<std::string> actionRefusal(const PublishedPosting& posting, ManageAction action,
                                         SiteTime now, std::chrono::seconds renewAfter);

} // namespace quillmoor::localsite
