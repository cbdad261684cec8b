/*
 * Builds the HTML of the manage page and of the question asked before a delete. Both pages put
 * their buttons through actionForm, so each button is a separate form that posts its action name
 * and the posting's crypt value to the address it was given. The caller decides which actions and
 * messages appear; nothing here checks whether an action is allowed.
 */
#include "manage_pages.h"

#include "ad_fields.h"

namespace quillmoor::localsite {
namespace {

// One action's form; `extra` goes between its hidden fields and its button.
std::string actionForm(const PageWriter& w, std::string_view action,
                       const PublishedPosting& posting, std::string_view name,
                       std::string_view caption, std::string_view extra = {}) {
    // The caption and the address are escaped here, but `name` goes into the class and `extra`
    // into the form as they are, so `name` must be plain text fit for an attribute and `extra`
    // finished HTML.
    return "<form class=\"manage " + std::string(name) + "\" method=\"post\" action=\"" +
           escapeAttribute(w.url(action)) + "\">\n" + hiddenField("action", name) +
           hiddenField("crypt", posting.crypt) + std::string(extra) +
           "<input type=\"submit\" name=\"go\" class=\"managebtn\" value=\"" +
           escapeAttribute(caption) + "\">\n</form>\n";
}

std::string paragraph(std::string_view cls, std::string_view text) {
    return "<p class=\"" + std::string(cls) + "\">" + escapeText(text) + "</p>\n";
}

std::string titleOf(const PublishedPosting& posting) {
    return paragraph("title", valueOrBlank(posting.fields, kTitleField));
}

} // namespace

std::string managePage(const PageWriter& w, const ManageView& view) {
    const PublishedPosting& posting = view.posting;
    std::string body = "<h1>manage your posting</h1>\n" + titleOf(posting) +
                       paragraph("status", posting.deleted ? "Deleted" : "Active");
    if (!view.notice.empty())
        body += paragraph("notice", view.notice);
    if (!view.error.empty())
        body += paragraph("error", view.error);
    // Where the renewal's form will be once it is due.
    if (view.renewLater)
        body += paragraph("renew-later", "This posting can be renewed after " +
                                             ::text::utcTimestamp(*view.renewLater) + ".");
    // The buttons keep the order of the offered list, and an empty list leaves a page without
    // forms.
    for (const ManageAction action : view.offered) {
        const ManageActionEntry& entry = manageAction(action);
        body += actionForm(w, view.action, posting, entry.name, entry.caption);
    }
    return w.page("manage your posting", body);
}

// The form sends the same delete action plus confirm=yes, which is what tells the second request
// from the first. The "keep it" link goes to the same address by GET and so sends no action.
std::string deleteConfirmPage(const PageWriter& w, std::string_view action,
                              const PublishedPosting& posting) {
    const ManageActionEntry& entry = manageAction(ManageAction::Delete);
    return w.page(
        "delete this posting?",
        "<h1>delete this posting?</h1>\n" + titleOf(posting) +
            actionForm(w, action, posting, entry.name, "Delete it", hiddenField("confirm", "yes")) +
            "<p>" + w.link(action, "keep it") + "</p>\n");
}

} // namespace quillmoor::localsite
