/*
 * Answers the site's requests: route picks the page and applyFaults then alters it as the
 * configuration asks. route offers the request to the configured flow first, then walks the path
 * one segment at a time, from region down to posting step. A posting goes through preview, images,
 * upload and publish; its ad travels in each form, while the session behind the key holds the word
 * and the pictures. mutex_ guards the sessions and both counters, as requests may overlap.
 */
#include "site.h"

#include "ad_fields.h"
#include "browse_pages.h"
#include "error_pages.h"
#include "frame_documents.h"
#include "help_pages.h"
#include "page_writer.h"
#include "posting_pages.h"

#include <algorithm>
#include <vector>

namespace quillmoor::localsite {
namespace {

// Empty segments are dropped, so "/a//b/" gives "a" and "b", and "/" gives none. The results are
// views into `path`, which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (!segment.empty())
            segments.push_back(segment);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

} // namespace

// `config` is copied into config_, not moved, because the initialisers after it still read from
// it.
Site::Site(SiteConfig config, Journal& journal)
    : config_(config), journal_(journal),
      today_(config.today, config.pictures, journal, config.postings, config.clock),
      other_(config.pictures, journal) {}

SiteResponse Site::handle(const SiteRequest& request) {
    SiteResponse response = route(request);
    applyFaults(request, response);
    return response;
}

// Alert loops apply to GET and HEAD whatever the status, while holding a body back applies just to
// a 200. The alert loop goes in first, because the length to send before stalling is measured on
// the final html.
void Site::applyFaults(const SiteRequest& request, SiteResponse& response) const {
    // "s=edit" names that step of every session of today's pages.
    const auto names = [&](const std::string& path) {
        // For "s=edit" the part after the first two characters, "edit", has to equal the request's
        // "s" value, and the path has to lie under "/k/". Any other entry is compared with the
        // whole path.
        if (path.starts_with("s="))
            return request.path.starts_with("/k/") &&
                   valueOrBlank(request.query, "s") == path.substr(2);
        return path == request.path;
    };
    const auto asked = [&](const std::vector<std::string>& paths) {
        return std::any_of(paths.begin(), paths.end(), names);
    };
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    if (isGet && asked(config_.faults.alertLoopPaths))
        response.html = withAlertLoop(response.html);
    // A HEAD has no body to hold back.
    if (response.status == 200 &&
        ((request.method == "GET" && asked(config_.faults.stalledPaths)) ||
         (request.method == "POST" && asked(config_.faults.heldPostPaths))))
        response.stallAfter = openingLength(response.html);
}

SiteResponse Site::route(const SiteRequest& request) {
    const PageWriter w = writer();
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    // Unknown paths are turned away before this is reached, so a POST to an existing page gets
    // "method not allowed" and one to an unknown path gets "not found".
    const auto get = [&](std::string html) -> SiteResponse {
        if (!isGet)
            return methodNotAllowed(w, "GET, HEAD");
        return ok(std::move(html));
    };
    // An empty answer means the flow left the request alone, and the plain routes below get their
    // turn.
    if (config_.flow == SiteFlow::Today)
        if (auto answer = today_.handle(request, w))
            return std::move(*answer);
    if (config_.flow == SiteFlow::Other)
        if (auto answer = other_.handle(request, w))
            return std::move(*answer);
    const auto segments = splitPath(request.path);
    const std::size_t depth = segments.size();

    if (depth == 0)
        return get(homePage(w));
    if (depth == 1 && segments[0] == "help")
        return get(helpPage(w));
    // Comes before the region lookup, so an info page wins over a region of the same name. A name
    // that is no info page goes on to that lookup.
    if (depth == 1)
        if (auto page = infoPage(w, segments[0]))
            return get(std::move(*page));
    if (depth == 2 && segments[0] == "help" && segments[1] == "resend") {
        // Tested ahead of get, which would refuse a POST.
        if (request.method == "POST")
            return resend(request.form);
        return get(resendFormPage(w, {}, {}));
    }
    if (depth == 2 && segments[0] == "frame")
        if (auto document = frameDocument(segments[1]))
            return get(std::move(*document));

    // The depth is at least 1 from here on. Each return for a given depth below is what makes the
    // next segment's index valid, so the order of these tests must stay.
    const Region* region = regionBySlug(segments[0]);
    if (region == nullptr)
        return notFound(w, request.path);
    if (depth == 1)
        return get(regionPage(w, *region));
    const std::string_view* city = cityBySlug(*region, segments[1]);
    if (city == nullptr)
        return notFound(w, request.path);
    if (depth == 2)
        return get(cityPage(w, *region, *city, config_.frames));
    if (depth == 3 && (segments[2] == "search" || segments[2] == "events"))
        return get(cityStubPage(w, *region, *city, segments[2], request.query));
    if (segments[2] != "post")
        return notFound(w, request.path);
    if (depth == 3)
        return get(categoryPage(w, *region, *city, config_.frames));
    const CategoryEntry* category = categoryBySlug(segments[3]);
    if (category == nullptr)
        return notFound(w, request.path);
    if (depth == 4)
        return get(subCategoryPage(w, *region, *city, *category));
    const std::string_view* sub = subCategoryBySlug(*category, segments[4]);
    // Past this point the depth is 5 or 6. Depth 5 returns the form, so segments[5] exists when
    // the posting step is read.
    if (sub == nullptr || depth > 6)
        return notFound(w, request.path);
    const Placement placement{region, *city, category, *sub};
    if (depth == 5)
        return get(formPage(w, placement, {}, {}));
    return postingStep(segments[5], placement, request);
}

SiteResponse Site::postingStep(std::string_view step, const Placement& placement,
                               const SiteRequest& request) {
    const PageWriter w = writer();
    // The name is checked before the method: a GET of "preview" gives "method not allowed", and a
    // GET of an unknown step gives "not found".
    if (step != "preview" && step != "images" && step != "upload" && step != "publish")
        return notFound(w, request.path);
    if (request.method != "POST")
        return methodNotAllowed(w, "POST");
    if (step == "preview")
        return preview(placement, request.form);
    if (step == "images")
        return addImages(placement, request.form);
    if (step == "upload")
        return uploadPicture(placement, request);
    return publish(placement, request.form);
}

// An ad with problems goes back to its form and opens no session. A good one gets a new session
// each time it is previewed, so a second preview has a key of its own.
SiteResponse Site::preview(const Placement& placement, const FormFields& form) {
    const PageWriter w = writer();
    const FormFields ad = adOf(form);
    if (const auto problems = problemsWith(ad); !problems.empty())
        return ok(formPage(w, placement, ad, problems));

    // Copied out while the lock is held, so that the page can be built after it is released.
    std::string key;
    std::string word;
    {
        std::lock_guard lock(mutex_);
        // Counts the previews that passed the check, not the published ads; this count decides
        // whether a word is asked for.
        ++postings_;
        if (config_.verification.asksFor(postings_))
            word = askForWord();
        key = sessions_.open(formPath(placement), word);
    }
    return ok(previewPage(w, placement, ad, {key, word, {}}, config_.frames));
}

SiteResponse Site::addImages(const Placement& placement, const FormFields& form) {
    const PageWriter w = writer();
    const std::string key = valueOrBlank(form, kPostingKey);
    const FormFields ad = adOf(form);
    // Held until the page is built, since the page reads the session's own list of pictures.
    std::lock_guard lock(mutex_);
    const SessionCheck check = checkSession(placement, key, ad);
    if (check.session == nullptr)
        return cannotGoOn(w, check.refusal);
    PostingSession& session = *check.session;
    // Asked until it is answered once. An empty word means none was asked for, and a verified
    // session comes through again without typing anything.
    if (!session.word.empty() && !session.verified) {
        const std::string typed = trim(valueOrBlank(form, kVerificationWord));
        // Blanks around the word and its case do not count: " maple " matches "MAPLE".
        if (upperAscii(typed) != upperAscii(session.word)) {
            // A miss replaces the word, so the earlier one no longer works, and the preview comes
            // back with the same key.
            session.word = askForWord();
            const std::string_view error =
                typed.empty() ? "Please type the word shown below."
                              : "The word you typed does not match. Please try the new word below.";
            return ok(previewPage(w, placement, ad, {key, session.word, error}, config_.frames));
        }
        session.verified = true;
    }
    return ok(imagesPage(w, placement, ad, {key, session.pictures, config_.pictures}));
}

// Adds one picture to the session. The verified check keeps an upload from getting round the word
// by skipping the images step.
SiteResponse Site::uploadPicture(const Placement& placement, const SiteRequest& request) {
    const PageWriter w = writer();
    const std::string key = valueOrBlank(request.form, kPostingKey);
    const FormFields ad = adOf(request.form);
    std::lock_guard lock(mutex_);
    const SessionCheck check = checkVerifiedSession(placement, key, ad);
    if (check.session == nullptr)
        return cannotGoOn(w, check.refusal);
    std::vector<ReceivedPicture>& pictures = check.session->pictures;
    const UploadedFile* file = chosenPicture(request.files);
    // Judged by the count before this picture is added. A null `file` has to be refused here,
    // because it is dereferenced right after.
    if (const auto refusal = pictureRefusal(file, pictures.size(), config_.pictures))
        return {refusal->status, pictureRefusedPage(w, refusal->message), {}};
    pictures.push_back(receivedPicture(*file));
    return ok(imagesPage(w, placement, ad, {key, pictures, config_.pictures}));
}

SiteResponse Site::publish(const Placement& placement, const FormFields& form) {
    const PageWriter w = writer();
    const std::string key = valueOrBlank(form, kPostingKey);
    const FormFields ad = adOf(form);
    std::uint64_t number = 0;
    std::vector<ReceivedPicture> pictures;
    {
        // Taking the pictures, closing the session and numbering the ad happen under one lock, so
        // of two submissions with the same key one publishes and the other finds no session.
        std::lock_guard lock(mutex_);
        const SessionCheck check = checkVerifiedSession(placement, key, ad);
        if (check.session == nullptr)
            return cannotGoOn(w, check.refusal);
        // Moved out before the close, which ends the session that owns them.
        pictures = std::move(check.session->pictures);
        sessions_.close(key);
        number = ++published_;
    }
    const PostedAd posted{std::string(placement.region->name),
                          std::string(placement.city),
                          std::string(placement.category->category),
                          std::string(placement.subCategory),
                          ad,
                          std::move(pictures)};
    // The confirmation goes out just when the journal has taken the entry.
    if (!journal_.append(postEntry(posted, lineTime())))
        return notRecorded(w, "posting");
    return ok(confirmationPage(w, placement, ad, number));
}

// A blank or malformed address brings the form back with what was typed, and nothing is journaled.
SiteResponse Site::resend(const FormFields& form) {
    const PageWriter w = writer();
    const std::string email = trim(valueOrBlank(form, kResendEmail));
    if (email.empty())
        return ok(resendFormPage(w, email, "Please type your email address."));
    if (!looksLikeEmail(email))
        return ok(resendFormPage(w, email,
                                 "That does not look like an email address (name@example.com)."));
    if (!journal_.append(resendEntry(email, lineTime())))
        return notRecorded(w, "request");
    return ok(resendDonePage(w, email));
}

// The steps after the preview go on only with the key the preview issued for
// this very ad, and with the ad still whole.
Site::SessionCheck Site::checkSession(const Placement& placement, std::string_view key,
                                      const FormFields& ad) {
    // The caller must hold mutex_ and keep it while using the result, which points into the shared
    // sessions. A key opened for another placement counts as unknown.
    PostingSession* session = sessions_.find(key, formPath(placement));
    if (session == nullptr)
        return {nullptr, "This posting is unknown, expired or already published."};
    // Checked at each step because the ad comes from the submitted form and is not kept in the
    // session.
    if (!problemsWith(ad).empty())
        return {nullptr, "The ad came back without its title, body or email address."};
    return {session, {}};
}

// A session without a word passes as it is. addImages uses the plain check instead, since it is
// the step that takes the word.
Site::SessionCheck Site::checkVerifiedSession(const Placement& placement, std::string_view key,
                                              const FormFields& ad) {
    const SessionCheck check = checkSession(placement, key, ad);
    if (check.session != nullptr && !check.session->word.empty() && !check.session->verified)
        return {nullptr, "The verification word was never typed in."};
    return check;
}

// Journaled before the page goes out, so a scripted user can type it.
std::string Site::askForWord() {
    // Callers hold mutex_, because picking a word uses the shared sessions object, which has no
    // lock of its own.
    std::string word = sessions_.pickWord();
    journal_.append(verificationEntry(word, lineTime()));
    return word;
}

} // namespace quillmoor::localsite
