/*
 * Serves another site's posting pages, where a session walks through where, kind, details, photos,
 * review and done. The session holds the current step, and a request for a different step is
 * redirected to it, except that a GET of review moves on from photos. A table pairs each step with
 * the function that draws its page and the one that answers its form; the answer says whether to
 * go on, show problems or publish. Publishing writes the journal first and then records the
 * headline that the ad's own page shows. One mutex guards the sessions and the headlines.
 */
#include "other_flow.h"

#include "detail_fields.h"
#include "other_choices.h"
#include "other_pages.h"
#include "today_choices.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {

// A published ad's own address: /ads/ID, the IDs counting on from a ten-digit start.
constexpr std::string_view kAdPrefix = "/ads/";
// Numbers are added to this from 1, so the first ad is at /ads/7100000001 and this ID itself
// belongs to no ad.
constexpr std::uint64_t kFirstAdId = 7100000000;
constexpr std::string_view kPlacePath = "/place";
// The store's placement for every session of these pages: they share one address form.
constexpr std::string_view kOtherPlacement = "other";
constexpr std::string_view kPhotoField = "photo";

std::string adPath(std::uint64_t number) {
    return std::string(kAdPrefix) + std::to_string(kFirstAdId + number);
}

using Problems = std::vector<std::string>;

// What one step sees of its request and its session.
struct StepContext {
    // The members are references to the request and to locals of OtherFlow::step, so a context
    // must not outlive that call.
    const PageWriter& w;
    const std::string& action;     // the step's own address
    const std::string& reviewPath; // where the photos page's link goes on
    PostingSession& session;
    const SiteRequest& request;
    const PictureLimits& pictures;
};

// What a posted form leads to: the next step, or its own page again with
// `problems`; or the press that publishes.
struct Reply {
    // At most one outcome is set: `next` to go on, `problems` to show the page again, or
    // `publish`. With none of them the same page comes back without a message.
    std::optional<OtherStep> next{};
    Problems problems{};
    bool publish = false;
};

Reply goTo(OtherStep step) {
    return {step, {}, false};
}

Reply refuse(std::string problem) {
    return {std::nullopt, {std::move(problem)}, false};
}

Reply chooseWhere(StepContext& c) {
    // The region is settled first because a town's number is only a place in that region's own
    // list. The session is written after both are valid, so a refused form leaves the earlier
    // choice alone.
    const Region* region = areaByNumber(valueOrBlank(c.request.form, "region"));
    if (region == nullptr)
        return refuse("Please pick a region.");
    const std::string_view* town = numbered(region->cities, valueOrBlank(c.request.form, "town"));
    if (town == nullptr)
        return refuse("Please pick a town in " + std::string(region->name) + ".");
    c.session.other.region = region;
    c.session.other.town = *town;
    return goTo(OtherStep::Kind);
}

Reply chooseKind(StepContext& c) {
    const std::string_view* kind = numbered(kindsOffered(), valueOrBlank(c.request.form, "kind"));
    if (kind == nullptr)
        return refuse("Please choose what you are offering.");
    c.session.other.kind = *kind;
    return goTo(OtherStep::Details);
}

// The form has no button with a name, so all it sends is the ad.
Reply describe(StepContext& c) {
    // Stored before it is checked, so that a refused form comes back with what was typed; the
    // details page is drawn from the session.
    c.session.other.details = c.request.form;
    Problems problems = detailProblems(c.session.other.details);
    if (!problems.empty())
        return {std::nullopt, std::move(problems), false};
    return goTo(OtherStep::Photos);
}

// One photo a visit; the photos page again either way.
Reply addPhoto(StepContext& c) {
    const auto& files = c.request.files;
    // A browser sends a file field even when nothing was chosen, with an empty file name, so such
    // an entry does not count as a photo.
    const auto photo = std::find_if(files.begin(), files.end(), [](const UploadedFile& file) {
        return file.field == kPhotoField && !file.fileName.empty();
    });
    if (photo == files.end())
        return refuse("No photo was chosen. Choose a JPEG, PNG or GIF file, then press "
                      "\"Upload photo\".");
    std::vector<ReceivedPicture>& photos = c.session.pictures;
    // The count passed is of the photos already held, without this one.
    if (const auto refusal = pictureRefusal(&*photo, photos.size(), c.pictures))
        return refuse(refusal->message);
    photos.push_back(receivedPicture(*photo));
    // Going to the same step still causes a redirect, so reloading the page afterwards does not
    // send the photo again.
    return goTo(OtherStep::Photos);
}

Reply confirm(StepContext& c) {
    // A form without the publish button's field changes nothing and gets the review page again.
    if (findField(c.request.form, "publish") == nullptr)
        return {};
    return {std::nullopt, {}, true};
}

using PageOf = std::string (*)(const StepContext&, const Problems&);
using Answer = Reply (*)(StepContext&);

struct StepEntry {
    OtherStep step;
    std::string_view name; // the address's last part
    PageOf page;
    Answer answer; // nullptr: the page an ad ends on, which only shows again
};

OtherForm formOf(const StepContext& c, const Problems& problems) {
    return {c.action, problems};
}

// Each OtherStep needs a row, because entryOf dereferences its search unchecked. The names appear
// in the addresses and are read back by otherStepNamed, so they must differ from each other.
const std::array<StepEntry, 6> kSteps = {{
    {OtherStep::Where, "where",
     [](const StepContext& c, const Problems& p) {
         // The region comes from the request, not the session, so a refused form can keep the
         // region that was just picked.
         return wherePage(c.w, formOf(c, p), valueOrBlank(c.request.form, "region"));
     },
     chooseWhere},
    {OtherStep::Kind, "kind",
     [](const StepContext& c, const Problems& p) { return kindPage(c.w, formOf(c, p)); },
     chooseKind},
    {OtherStep::Details, "details",
     [](const StepContext& c, const Problems& p) {
         return detailsPage(c.w, formOf(c, p), c.session.other.details);
     },
     describe},
    {OtherStep::Photos, "photos",
     [](const StepContext& c, const Problems& p) {
         return photosPage(c.w, formOf(c, p), c.reviewPath, c.session.pictures, c.pictures);
     },
     addPhoto},
    {OtherStep::Review, "review",
     [](const StepContext& c, const Problems& p) {
         return reviewPage(c.w, formOf(c, p), c.session.other, c.session.pictures);
     },
     confirm},
    {OtherStep::Done, "done",
     [](const StepContext& c, const Problems&) {
         return livePage(c.w, adPath(c.session.other.number));
     },
     nullptr},
}};

const StepEntry& entryOf(OtherStep step) {
    return *std::find_if(kSteps.begin(), kSteps.end(),
                         [&](const StepEntry& e) { return e.step == step; });
}

std::string stepPath(std::string_view key, OtherStep step) {
    return std::string(kPlacePath) + "/" + std::string(key) + "/" +
           std::string(otherStepName(step));
}

} // namespace

std::string_view otherStepName(OtherStep step) {
    return entryOf(step).name;
}

std::optional<OtherStep> otherStepNamed(std::string_view name) {
    const auto found = std::find_if(kSteps.begin(), kSteps.end(),
                                    [&](const StepEntry& e) { return e.name == name; });
    if (found == kSteps.end())
        return std::nullopt;
    return found->step;
}

OtherFlow::OtherFlow(PictureLimits pictures, Journal& journal)
    : pictures_(pictures), journal_(journal) {}

// Returns nothing for an address outside these pages, leaving it to the caller; a known address
// with the wrong method gets a method error.
std::optional<SiteResponse> OtherFlow::handle(const SiteRequest& request, const PageWriter& w) {
    const std::string_view path = request.path;
    // The answer is passed as a function so that it runs only when the method is allowed;
    // otherwise a POST to /place would open a session.
    const auto only = [&](bool allowed, std::string_view allow, auto answer) -> SiteResponse {
        return allowed ? answer() : methodNotAllowed(w, allow);
    };
    if (path == "/")
        return only(isGet(request), "GET, HEAD", [&] { return ok(boardHomePage(w)); });
    if (path == kPlacePath)
        return only(isGet(request), "GET, HEAD", [&] { return start(w); });
    if (path.starts_with(kAdPrefix))
        return only(isGet(request), "GET, HEAD",
                    [&] { return published(w, path.substr(kAdPrefix.size())); });
    const std::string prefix = std::string(kPlacePath) + "/";
    if (!path.starts_with(prefix))
        return std::nullopt;
    // "/place/ab/kind" leaves "ab/kind", which gives the key "ab" and the step "kind". "/place/ab"
    // has no slash left, so the step is empty, matches none, and leads to a redirect to the
    // session's current page.
    const std::string_view rest = path.substr(prefix.size());
    const std::size_t slash = rest.find('/');
    const std::string_view key = rest.substr(0, slash);
    const std::string_view asked =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (key.empty() || asked.find('/') != std::string_view::npos)
        return notFound(w, path);
    return only(isGet(request) || request.method == "POST", "GET, HEAD, POST",
                [&] { return step(request, w, key, asked); });
}

SiteResponse OtherFlow::start(const PageWriter& w) {
    std::lock_guard lock(mutex_);
    const std::string key = sessions_.open(std::string(kOtherPlacement), {});
    return seeOther(w, stepPath(key, OtherStep::Where));
}

SiteResponse OtherFlow::step(const SiteRequest& request, const PageWriter& w, std::string_view key,
                             std::string_view asked) {
    // Held until the response is built, which covers publish as well; publish must therefore not
    // lock the mutex itself.
    std::lock_guard lock(mutex_);
    PostingSession* session = sessions_.find(key, kOtherPlacement);
    if (session == nullptr)
        return unknownSession(w);
    // A reference, so that a change of step is kept in the session.
    OtherProgress& progress = session->other;
    // The photos page goes on by a plain link: following it is what ends the photos.
    if (request.method == "GET" && progress.step == OtherStep::Photos &&
        otherStepNamed(asked) == OtherStep::Review)
        progress.step = OtherStep::Review;
    // Another step's address, or a form from a page left behind: the page it is on now.
    if (otherStepNamed(asked) != progress.step)
        return seeOther(w, stepPath(key, progress.step));
    const StepEntry& entry = entryOf(progress.step);
    const std::string action = stepPath(key, progress.step);
    const std::string reviewPath = stepPath(key, OtherStep::Review);
    StepContext context{w, action, reviewPath, *session, request, pictures_};
    // The done page has no answer function, so a form posted to it just shows it again and cannot
    // publish a second time.
    if (isGet(request) || entry.answer == nullptr)
        return ok(entry.page(context, {}));
    const Reply reply = entry.answer(context);
    if (reply.publish)
        return publish(w, *session, key);
    if (!reply.next)
        return ok(entry.page(context, reply.problems));
    progress.step = *reply.next;
    // Answering a form with a redirect leaves the browser on a page it can reload without posting
    // again.
    return seeOther(w, stepPath(key, *reply.next));
}

// Nothing changes unless the journal kept the line: a failed write can be retried.
SiteResponse OtherFlow::publish(const PageWriter& w, PostingSession& session,
                                std::string_view key) {
    OtherProgress& progress = session.other;
    // Counting from the headlines kept in memory gives 1 for the first ad, whose headline then
    // lands at index 0.
    const std::uint64_t number = headlines_.size() + 1;
    const OtherPostedAd ad{std::string(progress.region->name),
                           std::string(progress.town),
                           std::string(progress.kind),
                           progress.details,
                           session.pictures,
                           w.url(adPath(number))};
    // The step is still Review if this fails, so the same form can be sent again and gets the same
    // number.
    if (!journal_.append(otherPostEntry(ad, lineTime())))
        return notRecorded(w, "posting");
    headlines_.push_back(valueOrBlank(progress.details, "headline"));
    progress.number = number;
    progress.step = OtherStep::Done;
    return seeOther(w, stepPath(key, progress.step));
}

SiteResponse OtherFlow::published(const PageWriter& w, std::string_view id) {
    // The ad's ID as the done page wrote it: no leading zeros, nothing after it.
    const auto read = writtenNumber(id);
    std::lock_guard lock(mutex_);
    // The lower bound is tested first because the subtraction is unsigned and would wrap round for
    // a smaller ID. With two ads, 7100000002 is the last ID found.
    if (!read || *read <= kFirstAdId || *read - kFirstAdId > headlines_.size())
        return notFound(w, std::string(kAdPrefix) + std::string(id));
    // Ad numbers start at 1 and the list at 0: ID 7100000001 reads index 0.
    return ok(boardAdPage(w, *read, headlines_[*read - kFirstAdId - 1]));
}

} // namespace quillmoor::localsite
