#pragma once

#include "manage_actions.h"
#include "page_writer.h"
#include "posting_store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// The pages on which the author of a published posting keeps it alive. Each
// action is a form of its own posted to the manage page's address.
struct ManageView {
    std::string_view action; // the manage page's own path: "/manage/ID"
    const PublishedPosting& posting;
    const std::vector<ManageAction>& offered;
    std::optional<SiteTime> renewLater; // while an active posting's renewal is not yet due
    std::string_view notice = {};
    std::string_view error = {};
};

std::string managePage(const PageWriter& w, const ManageView& view);
// Asked before a delete is carried out; its form sends the delete again, confirmed.
std::string deleteConfirmPage(const PageWriter& w, std::string_view action,
                              const PublishedPosting& posting);

} // namespace quillmoor::localsite
