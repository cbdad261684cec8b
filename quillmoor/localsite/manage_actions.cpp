/*
 * Decides what the author of a posting may do with it at a given moment. One table ties each
 * action to its words, and the lookups find a row by action, by form name or by outcome. The
 * offered set follows from the deleted flag and the renewal time; actionRefusal asks for that same
 * set, so a submitted action is judged by the rule that chose the buttons.
 */
#include "manage_actions.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {

constexpr std::array<ManageActionEntry, 4> kManageActions = {{
    {ManageAction::Renew, "renew", "Renew this Posting", "renewed",
     "This posting has been renewed."},
    {ManageAction::Edit, "edit", "Edit this Posting", {}, {}},
    {ManageAction::Delete, "delete", "Delete this Posting", "deleted",
     "This posting has been deleted."},
    {ManageAction::Undelete, "undelete", "Undelete this Posting", "undeleted",
     "This posting has been restored."},
}};

} // namespace

// The search result is dereferenced unchecked, so each ManageAction needs a row in the table.
const ManageActionEntry& manageAction(ManageAction action) {
    return *std::find_if(kManageActions.begin(), kManageActions.end(),
                         [&](const ManageActionEntry& e) { return e.action == action; });
}

const ManageActionEntry* manageActionNamed(std::string_view name) {
    const auto found = std::find_if(kManageActions.begin(), kManageActions.end(),
                                    [&](const ManageActionEntry& e) { return e.name == name; });
    return found == kManageActions.end() ? nullptr : &*found;
}

const ManageActionEntry* manageActionDone(std::string_view done) {
    // Edit's row has an empty `done`, so an empty argument would otherwise find Edit.
    if (done.empty())
        return nullptr;
    const auto found = std::find_if(kManageActions.begin(), kManageActions.end(),
                                    [&](const ManageActionEntry& e) { return e.done == done; });
    return found == kManageActions.end() ? nullptr : &*found;
}

// A renewal restarts the wait: with 172800 seconds, a posting published on day 1 is due on day 3,
// and once renewed on day 5 it is due on day 7.
SiteTime renewableFrom(const PublishedPosting& posting, std::chrono::seconds renewAfter) {
    return posting.renewed.value_or(posting.published) + renewAfter;
}

std::vector<ManageAction> offeredActions(const PublishedPosting& posting, SiteTime now,
                                         std::chrono::seconds renewAfter) {
    if (posting.deleted)
        return {ManageAction::Undelete};
    std::vector<ManageAction> offered;
    if (now >= renewableFrom(posting, renewAfter))
        offered.push_back(ManageAction::Renew);
    offered.push_back(ManageAction::Edit);
    offered.push_back(ManageAction::Delete);
    return offered;
}

std::optional<std::string> actionRefusal(const PublishedPosting& posting, ManageAction action,
                                         SiteTime now, std::chrono::seconds renewAfter) {
    const auto offered = offeredActions(posting, now, renewAfter);
    if (std::find(offered.begin(), offered.end(), action) != offered.end())
        return std::nullopt;
    if (posting.deleted)
        return "This posting has been deleted: it can only be undeleted.";
    if (action == ManageAction::Undelete)
        return "This posting is not deleted: there is nothing to undelete.";
    // Only Renew can get here: an active posting is always offered Edit and Delete, and Undelete
    // was answered above.
    return "This posting cannot be renewed yet: it can be renewed after " +
           ::text::utcTimestamp(renewableFrom(posting, renewAfter)) + ".";
}

} // namespace quillmoor::localsite
