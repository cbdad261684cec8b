/*
 * Builds the help page, the two resend pages and a few fixed information pages, all through the
 * page writer, which adds the header and footer. Text from the visitor is escaped here, since the
 * page writer takes a body as finished HTML. Nothing is sent or recorded: the resend pages only
 * show what they are given.
 */
#include "help_pages.h"

#include "text.h"

#include <array>

namespace quillmoor::localsite {
namespace {

struct InfoPage {
    std::string_view slug;
    std::string_view title;
    std::string_view body;
};

// Bodies go out as they stand, so an entry must hold valid HTML. The page writer's header and
// footer link to these slugs; renaming one here leaves its link without a page.
constexpr std::array kInfoPages = {
    InfoPage{"about", "about",
             "<h1>about localboard</h1>\n<p>A local board of classified ads for people in "
             "the same town: things for sale, services and community notices.</p>\n"},
    InfoPage{"safety", "safety tips",
             "<h1>safety tips</h1>\n<ul>\n<li>Deal locally, face to face.</li>\n<li>Never "
             "wire money or pay with gift cards.</li>\n<li>Meet in a public place.</li>\n</ul>\n"},
    InfoPage{"terms", "terms of use",
             "<h1>terms of use</h1>\n<p>Post only what is legal where you live, once, in "
             "one city and one category.</p>\n"},
    InfoPage{"privacy", "privacy",
             "<h1>privacy</h1>\n<p>Email addresses are used only to send you the link that "
             "manages your posting.</p>\n"},
    InfoPage{"account", "my account",
             "<h1>my account</h1>\n<p>Accounts are not kept on this local site: every "
             "posting is managed through the email sent to you.</p>\n"},
};

} // namespace

// A link the page writer leaves out comes back empty, and the sentence around it stays.
std::string helpPage(const PageWriter& w) {
    return w.page(
        "help",
        "<h1>help</h1>\n<h2>posting an ad</h2>\n<p>Choose your city, then post to "
        "classifieds, pick a type and a category, fill in the form and confirm the "
        "preview.</p>\n<h2>managing a posting</h2>\n<p>Each posting is managed through the "
        "self-publishing email we send to you.</p>\n<h2>no email?</h2>\n<p>If that email never "
        "came, " +
            w.link("/help/resend", "click here to have your self-publishing email(s) re-sent") +
            ".</p>\n<p>Before you meet anyone, read the " + w.link("/safety", "safety tips") +
            ".</p>\n");
}

// `email` goes back into the field, so a refused visitor can correct it instead of typing it
// again. An empty `error` leaves the message out.
std::string resendFormPage(const PageWriter& w, std::string_view email, std::string_view error) {
    std::string body = "<h1>resend self-publishing emails</h1>\n<p>Type the email address you "
                       "posted with and we will send its emails again.</p>\n";
    if (!error.empty())
        body += "<p class=\"error\">" + escapeText(error) + "</p>\n";
    body += w.formStart("/help/resend") + "<p><label>email address <input type=\"text\" name=\"" +
            std::string(kResendEmail) + "\" size=\"40\" value=\"" + escapeAttribute(email) +
            "\"></label>\n<input type=\"submit\" value=\"Resend\"></p>\n</form>\n";
    return w.page("resend", body);
}

std::string resendDonePage(const PageWriter& w, std::string_view email) {
    return w.page("emails re-sent",
                  "<h1>emails re-sent</h1>\n<p>We have re-sent the self-publishing email(s) for "
                  "postings from " +
                      escapeText(email) + ".</p>\n<p>" + w.link("/", "back to the home page") +
                      "</p>\n");
}

// The slug must match in full: "safety" finds the tips, "/safety" or "Safety" finds nothing.
std::optional<std::string> infoPage(const PageWriter& w, std::string_view slug) {
    for (const auto& page : kInfoPages)
        if (page.slug == slug)
            return w.page(page.title, page.body);
    return std::nullopt;
}

} // namespace quillmoor::localsite
