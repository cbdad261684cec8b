/*
 * Walks a posting through its pages, from the first choice to publishing, and then serves the
 * published ad and its manage page. handle picks the method by path; start opens a session, and
 * step shows or answers the one step that session is on, using the kSteps table. The answer
 * functions fill the session, which publish or update turns into a stored posting and a journal
 * line through record. Editing from the manage page opens a new session that comes back through
 * the same steps. Sessions and postings are shared between requests under mutex_: the methods
 * handle calls take it, and the helpers below them rely on it being held.
 */
#include "today_flow.h"

#include "edit_fields.h"
#include "manage_actions.h"
#include "manage_pages.h"
#include "today_pages.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {
// A published ad's own address, as the site's are: /d/ID.html; its author's
// page for it is /manage/ID.
constexpr std::string_view kPostingPrefix = "/d/";
constexpr std::string_view kPostingSuffix = ".html";
constexpr std::string_view kManagePrefix = "/manage/";

// handle takes this address apart again by the same prefix and suffix, so the two must change
// together.
std::string postingPath(std::uint64_t number) {
    return std::string(kPostingPrefix) + postingId(number) + std::string(kPostingSuffix);
}

std::string managePath(std::uint64_t number) {
    return std::string(kManagePrefix) + postingId(number);
}

// The store's placement for every session of today's pages: they all share one address form.
constexpr std::string_view kTodayPlacement = "today";

using Problems = std::vector<std::string>;

// What one step sees of its request and its session.
struct StepContext {
    const PageWriter& w;
    const std::string& action; // the session's address for the step shown
    const std::string& uploadPath;
    PostingSession& session;
    const FormFields& form;
    const TodaySwitches& switches;
    const PictureLimits& pictures;
    const TodayChoices* last; // the last published ad's, if any
};

// What a posted form leads to: the next step, or its own page again with
// `problems`; or the press that publishes.
struct Reply {
    std::optional<TodayStep> next{};
    Problems problems{};
    bool publish = false;
};

Reply goTo(TodayStep step) {
    return {step, {}, false};
}

Reply refuse(std::string problem) {
    return {std::nullopt, {std::move(problem)}, false};
}

// With no value given, the field's mere presence counts, even if it was sent empty.
bool pressed(const FormFields& form, std::string_view name, std::string_view value = {}) {
    const std::string* sent = findField(form, name);
    return sent != nullptr && (value.empty() || *sent == value);
}

// Blanks at the ends and ASCII case don't count, so " k1a 0b1" matches a listed "K1A 0B1"; blanks
// inside do.
bool outsideArea(const StepContext& c) {
    const std::string postal = upperAscii(trim(valueOrBlank(c.session.today.edit, "postal")));
    return std::any_of(c.switches.outsideArea.begin(), c.switches.outsideArea.end(),
                       [&](const std::string& code) { return upperAscii(trim(code)) == postal; });
}

Reply copyFromAnother(StepContext& c) {
    // With no published ad there is nothing to copy, so any button then leads to the area page.
    if (pressed(c.form, "brand_new_post") || !c.last)
        return goTo(TodayStep::Area);
    // Only the choices are taken over, which lets the session skip straight to the edit page; the
    // form's text is left as it is.
    c.session.today.choices = *c.last;
    return goTo(TodayStep::Edit);
}

Reply chooseArea(StepContext& c) {
    const Region* area = areaByNumber(valueOrBlank(c.form, "n"));
    if (area == nullptr)
        return refuse("Please choose an area.");
    // Starts the choices afresh, since a sub-area, type or category picked under another area must
    // not carry over.
    c.session.today.choices = TodayChoices{area, {}, nullptr, 0, {}};
    return goTo(hasSubareas(*area) ? TodayStep::Subarea : TodayStep::Type);
}

Reply chooseSubarea(StepContext& c) {
    // The area is set by now: chooseArea is the step that leads here.
    const auto cities = c.session.today.choices.area->cities;
    const std::string chosen = valueOrBlank(c.form, "n");
    for (std::size_t i = 0; i < cities.size(); ++i)
        if (std::to_string(i + 1) == chosen) {
            c.session.today.choices.subarea = cities[i];
            return goTo(TodayStep::Type);
        }
    return refuse("Please choose a location.");
}

Reply chooseType(StepContext& c) {
    const PostingType* type = postingTypeById(valueOrBlank(c.form, "id"));
    if (type == nullptr)
        return refuse("Please choose a type of posting.");
    // Such a type is on the page but has no categories, so going on would lead to an empty list.
    if (type->group.empty())
        return refuse("Postings of the type '" + std::string(type->label) +
                      "' are not taken here.");
    TodayChoices& choices = c.session.today.choices;
    choices.type = type;
    // Category numbers belong to a type: 100 and up for sale by owner, 200 and up by dealer. One
    // kept from before would not fit the new type.
    choices.categoryId = 0;
    choices.category.clear();
    return goTo(TodayStep::Category);
}

Reply chooseCategory(StepContext& c) {
    TodayChoices& choices = c.session.today.choices;
    const std::string chosen = valueOrBlank(c.form, "id");
    // Builds the list anew from the chosen type, so a number from another type is refused: with
    // "for sale by owner" the first category is 100, and 200 matches only if the list is long
    // enough to reach it.
    for (const auto& category : categoriesOf(*choices.type))
        if (std::to_string(category.id) == chosen) {
            choices.categoryId = category.id;
            choices.category = category.label;
            return goTo(TodayStep::Edit);
        }
    return refuse("Please choose a category.");
}

Reply edit(StepContext& c) {
    // Leaves before the form is read, so what the session held for the edit page stays as it was.
    if (pressed(c.form, kGoButton, "back"))
        return goTo(TodayStep::Category);
    // Stored before it is checked: when the page comes back with problems, it is filled from the
    // session and shows what was just sent.
    c.session.today.edit = editOf(c.form);
    Problems problems = editProblems(c.session.today.edit, c.switches.refusedFields);
    if (!problems.empty())
        return {std::nullopt, std::move(problems), false};
    return goTo(TodayStep::GeoVerify);
}

// When the map asks, only its own buttons answer: the hidden continue does not.
Reply verifyOnMap(StepContext& c) {
    // Kept in the session because the draft and the journal entry are made from it later.
    std::string& answer = c.session.today.mapAnswer;
    if (pressed(c.form, "keep_old_area"))
        answer = "keep_old_area";
    else if (pressed(c.form, "area_change_ok"))
        answer = "area_change_ok";
    else if (outsideArea(c))
        return refuse("Please choose whether to keep the area.");
    else
        answer = "continue";
    return goTo(TodayStep::EditImage);
}

// Nothing to read here: upload has already put the pictures into the session.
Reply doneWithImages(StepContext&) {
    return goTo(TodayStep::Preview);
}

Reply reviewDraft(StepContext& c) {
    if (pressed(c.form, kGoButton, "edit"))
        return goTo(TodayStep::Edit);
    if (pressed(c.form, kGoButton, "publish"))
        return {std::nullopt, {}, true};
    // Neither button was pressed, so the draft is shown again without a complaint.
    return {};
}

using PageOf = std::string (*)(const StepContext&, const Problems&);
using Answer = Reply (*)(StepContext&);

// One row ties a step to its address name, its page and its answer, so adding a step means adding
// a row rather than another branch in TodayFlow::step.
struct StepEntry {
    TodayStep step;
    std::string_view name; // the address's s=
    PageOf page;
    Answer answer; // nullptr: a posting's end, whose page only shows again
};

TodayForm formOf(const StepContext& c, const Problems& problems) {
    return {c.action, problems};
}

// entryOf dereferences what it finds, so a step that a session can be on needs a row. Names must
// differ too, as stepNamed takes the first match.
const std::array<StepEntry, 12> kSteps = {{
    {TodayStep::CopyFromAnother, "copyfromanother",
     [](const StepContext& c, const Problems& p) { return copyFromAnotherPage(c.w, formOf(c, p)); },
     copyFromAnother},
    {TodayStep::Area, "area",
     [](const StepContext& c, const Problems& p) { return areaPage(c.w, formOf(c, p)); },
     chooseArea},
    {TodayStep::Subarea, "subarea",
     [](const StepContext& c, const Problems& p) {
         // The page needs the chosen area; chooseArea stores it before leading here.
         return subareaPage(c.w, formOf(c, p), *c.session.today.choices.area);
     },
     chooseSubarea},
    {TodayStep::Type, "type",
     [](const StepContext& c, const Problems& p) { return postingTypePage(c.w, formOf(c, p)); },
     chooseType},
    {TodayStep::Category, "cat",
     [](const StepContext& c, const Problems& p) {
         // chooseType has stored the type by now, and only one that has a group.
         return postingCategoryPage(c.w, formOf(c, p), *c.session.today.choices.type);
     },
     chooseCategory},
    {TodayStep::Edit, "edit",
     [](const StepContext& c, const Problems& p) {
         return editPage(c.w, formOf(c, p), c.session.today.edit);
     },
     edit},
    {TodayStep::GeoVerify, "geoverify",
     [](const StepContext& c, const Problems& p) {
         // The same test that verifyOnMap makes, so the page asks about the area exactly when the
         // answer insists on a choice.
         return mapPage(c.w, formOf(c, p), c.session.today, outsideArea(c));
     },
     verifyOnMap},
    {TodayStep::EditImage, "editimage",
     [](const StepContext& c, const Problems& p) {
         return editImagePage(c.w, formOf(c, p), c.uploadPath, c.session.pictures, c.pictures);
     },
     doneWithImages},
    {TodayStep::Preview, "preview",
     [](const StepContext& c, const Problems& p) {
         return draftPage(c.w, formOf(c, p), c.session.today, c.session.pictures);
     },
     reviewDraft},
    {TodayStep::Posted, "posted",
     [](const StepContext& c, const Problems&) {
         // The end pages ignore problems: without an answer function they are never refused
         // anything.
         return thanksPage(c.w, c.session.today, c.switches.plainOutcomes);
     },
     nullptr},
    {TodayStep::MailLoop, "mailoop",
     [](const StepContext& c, const Problems&) {
         return mailLoopPage(c.w, c.session.today, c.switches.plainOutcomes);
     },
     nullptr},
    {TodayStep::PostCount, "postcount",
     [](const StepContext& c, const Problems&) {
         return postCountPage(c.w, c.switches.plainOutcomes);
     },
     nullptr},
}};

const StepEntry& entryOf(TodayStep step) {
    return *std::find_if(kSteps.begin(), kSteps.end(),
                         [&](const StepEntry& e) { return e.step == step; });
}

// handle cuts the key out again after these same three characters of prefix.
std::string sessionPath(std::string_view key) {
    return "/k/" + std::string(key);
}

std::string stepPath(std::string_view key, TodayStep step) {
    return sessionPath(key) + "?s=" + std::string(stepName(step));
}

// Area and type must be set. Both are by the time of the draft, whether they were chosen, copied
// from the last ad or taken from the posting being edited. The address may be empty, as it is for
// an ad that waits for its mail.
TodayPostedAd postedAdOf(const PostingSession& session, std::string address) {
    const TodayProgress& progress = session.today;
    const TodayChoices& choices = progress.choices;
    return {std::string(choices.area->name),
            std::string(choices.subarea),
            std::string(choices.type->id),
            std::string(choices.type->label),
            choices.categoryId,
            choices.category,
            progress.edit,
            progress.mapAnswer,
            session.pictures,
            std::move(address)};
}

SiteResponse plainAnswer(int status, std::string text) {
    return {status, std::move(text), {}};
}

} // namespace

std::string_view stepName(TodayStep step) {
    return entryOf(step).name;
}

// Nothing for an unknown or empty name, which step treats like any other mismatch.
std::optional<TodayStep> stepNamed(std::string_view name) {
    const auto found = std::find_if(kSteps.begin(), kSteps.end(),
                                    [&](const StepEntry& e) { return e.name == name; });
    if (found == kSteps.end())
        return std::nullopt;
    return found->step;
}

// An empty clock means the system's, and without a store the flow uses its own.
TodayFlow::TodayFlow(TodaySwitches switches, PictureLimits pictures, Journal& journal,
                     PostingStore* postings, TodayClock clock)
    : switches_(std::move(switches)), pictures_(pictures), journal_(journal),
      clock_(clock ? std::move(clock) : TodayClock(std::chrono::system_clock::now)),
      postings_(postings != nullptr ? *postings : ownPostings_) {}

std::optional<SiteResponse> TodayFlow::handle(const SiteRequest& request, const PageWriter& w) {
    const std::string_view path = request.path;
    // The answer runs only if the method is allowed, so a refused request touches neither sessions
    // nor postings.
    const auto only = [&](bool allowed, std::string_view allow, auto answer) -> SiteResponse {
        return allowed ? answer() : methodNotAllowed(w, allow);
    };
    if (path == "/")
        return only(isGet(request), "GET, HEAD", [&] { return ok(todayHomePage(w)); });
    if (path == "/post")
        return only(isGet(request), "GET, HEAD", [&] { return start(request, w); });
    if (path.starts_with(kPostingPrefix) && path.ends_with(kPostingSuffix)) {
        // Prefix and suffix cannot overlap, so the length never goes below zero: "/d/12.html" has
        // 10 characters, less 3 and 5 leaves "12", and "/d/.html" leaves an empty ID.
        const std::string_view id = path.substr(
            kPostingPrefix.size(), path.size() - kPostingPrefix.size() - kPostingSuffix.size());
        return only(isGet(request), "GET, HEAD", [&] { return published(w, id); });
    }
    if (path.starts_with(kManagePrefix))
        return only(isGet(request) || request.method == "POST", "GET, HEAD, POST",
                    [&] { return manage(request, w, path.substr(kManagePrefix.size())); });
    // Not one of today's addresses: the empty result leaves the request to the caller.
    if (!path.starts_with("/k/"))
        return std::nullopt;
    std::string_view key = path.substr(3);
    constexpr std::string_view kUpload = "/upload";
    // Tested before the plain session address, or "/upload" would be taken as part of the key.
    if (key.ends_with(kUpload)) {
        key.remove_suffix(kUpload.size());
        return only(request.method == "POST", "POST", [&] { return upload(request, w, key); });
    }
    return only(isGet(request) || request.method == "POST", "GET, HEAD, POST",
                [&] { return step(request, w, key); });
}

SiteResponse TodayFlow::start(const SiteRequest& request, const PageWriter& w) {
    // The cookie counts by being there, whatever its value; publish sets it.
    const bool returning = switches_.returning || findField(request.cookies, kReturningCookie);
    std::lock_guard lock(mutex_);
    const std::string key = sessions_.open(std::string(kTodayPlacement), {});
    // The key was opened just above for the same placement and the lock is still held, so the
    // session is there.
    PostingSession& session = *sessions_.find(key, kTodayPlacement);
    session.today.step = returning ? TodayStep::CopyFromAnother : TodayStep::Area;
    return seeOther(w, stepPath(key, session.today.step));
}

SiteResponse TodayFlow::step(const SiteRequest& request, const PageWriter& w,
                             std::string_view key) {
    std::lock_guard lock(mutex_);
    PostingSession* session = sessions_.find(key, kTodayPlacement);
    if (session == nullptr)
        return unknownSession(w);
    const TodayStep current = session->today.step;
    // Another step's address, or a form from a page left behind: the page it is on now.
    if (stepNamed(valueOrBlank(request.query, "s")) != current)
        return seeOther(w, stepPath(key, current));
    const StepEntry& entry = entryOf(current);
    const std::string action = stepPath(key, current);
    const std::string uploadPath = sessionPath(key) + "/upload";
    const auto& published = postings_.state().postings;
    // Points into the store's own list, so it holds only until record replaces the state; the
    // answers below copy from it before that.
    const TodayChoices* last = published.empty() ? nullptr : &published.back().choices;
    StepContext context{w, action, uploadPath, *session, request.form, switches_, pictures_, last};
    // The steps at a posting's end have no answer, so a form posted to them only shows the page
    // again.
    if (isGet(request) || entry.answer == nullptr)
        return ok(entry.page(context, {}));
    const Reply reply = entry.answer(context);
    // An edit session stays open while the posting can be deleted from its manage page, so this is
    // checked at the press of publish. update counts on it and looks the posting up without a test
    // of its own.
    if (reply.publish && session->today.editing != 0) {
        const PublishedPosting* posting = findPosting(postings_.state(), session->today.editing);
        if (posting == nullptr || posting->deleted)
            return ok(entry.page(
                context, {"This posting has been deleted: undelete it to publish your changes."}));
        return update(w, *session, key);
    }
    if (reply.publish)
        return publish(w, *session, key);
    // The session stays on its step, so the same address can answer the corrected form.
    if (!reply.next)
        return ok(entry.page(context, reply.problems));
    // Moved before the redirect, because the next request is compared with the session's step.
    session->today.step = *reply.next;
    return seeOther(w, stepPath(key, *reply.next));
}

// Pictures come one request at a time from the page's script, or several at once.
SiteResponse TodayFlow::upload(const SiteRequest& request, const PageWriter& w,
                               std::string_view key) {
    std::lock_guard lock(mutex_);
    PostingSession* session = sessions_.find(key, kTodayPlacement);
    if (session == nullptr)
        return unknownSession(w);
    // Keeps pictures from joining a session before its images page or after its draft has been
    // shown.
    if (session->today.step != TodayStep::EditImage)
        return plainAnswer(409, "This posting is not at its images page.");
    std::vector<const UploadedFile*> chosen;
    for (const auto& file : request.files)
        if (file.field == kPictureField && !file.fileName.empty())
            chosen.push_back(&file);
    if (chosen.empty())
        return plainAnswer(400, "No picture was sent.");
    for (const UploadedFile* file : chosen) {
        // The count grows as pictures are added, so those from this request count towards the
        // limit too. A refusal ends the loop, and the pictures added before it stay.
        if (const auto refusal = pictureRefusal(file, session->pictures.size(), pictures_))
            return plainAnswer(refusal->status, escapeText(refusal->message));
        session->pictures.push_back(receivedPicture(*file));
    }
    return plainAnswer(200, imageCountText(session->pictures.size()));
}

SiteTime TodayFlow::now() const {
    // Whole seconds, rounded down: 12:00:00.9 counts as 12:00:00.
    return std::chrono::floor<std::chrono::seconds>(clock_());
}

// The state file first, so a journal that fails can be undone by writing the old state back.
std::string TodayFlow::record(PostingState next, std::string_view line) {
    // Copied before the new state goes in, as this is what gets written back if the journal fails.
    // The result is empty on success, otherwise the name of the part that failed.
    PostingState before = postings_.state();
    if (!postings_.replace(std::move(next)))
        return "state file";
    if (journal_.append(line))
        return {};
    postings_.replace(std::move(before));
    return "journal";
}

// Nothing changes unless the journal kept the line: a failed write can be retried.
SiteResponse TodayFlow::publish(const PageWriter& w, PostingSession& session,
                                std::string_view key) {
    TodayProgress& progress = session.today;
    // Deleting only marks a posting and leaves this count alone, so a number is not given out
    // twice.
    const std::uint64_t number = postings_.state().published + 1;
    // With a limit of 2, the third ad gets number 3 and ends at the count page; nothing is stored
    // or journaled for it.
    if (switches_.postLimit && number > *switches_.postLimit) {
        progress.step = TodayStep::PostCount;
        return seeOther(w, stepPath(key, progress.step));
    }
    const SiteTime time = now();
    if (switches_.mailConfirm) {
        // An ad that waits for its mail is journaled without an address and kept out of the store,
        // so it uses up no number.
        if (!journal_.append(
                todayPostEntry(postedAdOf(session, {}), "awaiting", utcTimestamp(time))))
            return notRecorded(w, "posting");
        progress.step = TodayStep::MailLoop;
        return seeOther(w, stepPath(key, progress.step));
    }
    const std::string address = w.url(postingPath(number));
    // Changes go into a copy, and the store sees them only through record.
    PostingState next = postings_.state();
    next.published = number;
    next.postings.push_back({number, address, time, std::nullopt, false, progress.choices,
                             progress.edit, session.pictures, sessions_.token()});
    if (const std::string failed =
            record(std::move(next),
                   todayPostEntry(postedAdOf(session, address), "post", utcTimestamp(time)));
        !failed.empty())
        return notRecorded(w, "posting", failed);
    // Only after record succeeded. On a failure the session is still at its draft, and publish can
    // be pressed again.
    progress.address = address;
    progress.step = TodayStep::Posted;
    SiteResponse response = seeOther(w, stepPath(key, progress.step));
    // A year in seconds, 365 * 86400. It makes the next start open at the page that offers to copy
    // an earlier ad.
    response.setCookie = std::string(kReturningCookie) + "=1; Path=/; Max-Age=31536000";
    return response;
}

// An edit changes the posting in place: its ID, address and renewal stay.
SiteResponse TodayFlow::update(const PageWriter& w, PostingSession& session, std::string_view key) {
    TodayProgress& progress = session.today;
    PostingState next = postings_.state();
    // Refers into the copy, not the store; step has just made sure, under the same lock, that the
    // posting exists.
    PublishedPosting& posting = *findPosting(next, progress.editing);
    posting.choices = progress.choices;
    posting.fields = progress.edit;
    posting.pictures = session.pictures;
    // Copied, as it is needed after next, which holds the posting, has been moved into record.
    const std::string address = posting.address;
    const std::string line = todayPostEntry(postedAdOf(session, address), "update",
                                            utcTimestamp(now()), postingId(progress.editing));
    if (const std::string failed = record(std::move(next), line); !failed.empty())
        return notRecorded(w, "posting", failed);
    progress.address = address;
    progress.step = TodayStep::Posted;
    return seeOther(w, stepPath(key, progress.step));
}

SiteResponse TodayFlow::published(const PageWriter& w, std::string_view id) {
    // The posting's ID as the thanks page wrote it: no leading zeros, nothing after it.
    const auto number = postingNumber(id);
    std::lock_guard lock(mutex_);
    // A malformed ID and a number that was never given out end in the same not-found page.
    const PublishedPosting* posting = number ? findPosting(postings_.state(), *number) : nullptr;
    if (posting == nullptr)
        return notFound(w, std::string(kPostingPrefix) + std::string(id) +
                               std::string(kPostingSuffix));
    // Deleted postings stay in the store, so their address still answers, with the title they had.
    if (posting->deleted)
        return ok(deletedAdPage(w, valueOrBlank(posting->fields, kTitleField)));
    return ok(publishedAdPage(w, posting->number));
}

SiteResponse TodayFlow::manage(const SiteRequest& request, const PageWriter& w,
                               std::string_view id) {
    const auto number = postingNumber(id);
    std::lock_guard lock(mutex_);
    const PublishedPosting* posting = number ? findPosting(postings_.state(), *number) : nullptr;
    if (posting == nullptr)
        return notFound(w, std::string(kManagePrefix) + std::string(id));
    if (request.method == "POST")
        return carryOut(request, w, *posting);
    // Set by the redirect at the end of carryOut; an unknown word simply shows no notice.
    const ManageActionEntry* done = manageActionDone(valueOrBlank(request.query, "done"));
    return ok(managePageOf(w, *posting, done != nullptr ? done->notice : "", {}));
}

std::string TodayFlow::managePageOf(const PageWriter& w, const PublishedPosting& posting,
                                    std::string_view notice, std::string_view error) const {
    const SiteTime time = now();
    const auto offered = offeredActions(posting, time, switches_.renewAfter);
    std::optional<SiteTime> renewLater;
    // The time from which renewing is possible is worked out only while the posting is up and
    // renewing isn't offered yet.
    if (!posting.deleted &&
        std::find(offered.begin(), offered.end(), ManageAction::Renew) == offered.end())
        renewLater = renewableFrom(posting, switches_.renewAfter);
    const std::string action = managePath(posting.number);
    return managePage(w, {action, posting, offered, renewLater, notice, error});
}

// A refused action shows the manage page again, saying why; nothing changes.
SiteResponse TodayFlow::carryOut(const SiteRequest& request, const PageWriter& w,
                                 const PublishedPosting& posting) {
    const auto refuse = [&](const std::string& why) {
        return ok(managePageOf(w, posting, {}, why));
    };
    // Comes first, so a form with the wrong key gets this answer whatever action it names.
    if (valueOrBlank(request.form, "crypt") != posting.crypt)
        return refuse("This form's key does not match the posting's: nothing was changed.");
    const std::string name = valueOrBlank(request.form, "action");
    const ManageActionEntry* entry = manageActionNamed(name);
    if (entry == nullptr)
        return refuse(name.empty() ? "No action was chosen."
                                   : "There is no action '" + name + "' for a posting.");
    const SiteTime time = now();
    // Asked again at the press, since a page left open may offer what the posting's state no
    // longer permits.
    if (const auto why = actionRefusal(posting, entry->action, time, switches_.renewAfter))
        return refuse(*why);
    if (entry->action == ManageAction::Edit)
        return startEdit(w, posting);
    // The first press only asks; nothing is written until the form comes back with confirm set to
    // "yes".
    if (entry->action == ManageAction::Delete && valueOrBlank(request.form, "confirm") != "yes")
        return ok(deleteConfirmPage(w, managePath(posting.number), posting));

    // Taken now because posting refers into the state that record replaces, so it must not be read
    // after that call.
    const std::uint64_t number = posting.number;
    PostingState next = postings_.state();
    PublishedPosting& changed = *findPosting(next, number);
    if (entry->action == ManageAction::Renew)
        changed.renewed = time;
    else
        changed.deleted = entry->action == ManageAction::Delete;
    // Built while changed still refers to a living copy: next is moved away on the following step.
    const std::string line =
        manageEntry(entry->name, postingId(number), changed.address, utcTimestamp(time));
    if (const std::string failed = record(std::move(next), line); !failed.empty())
        return notRecorded(w, "change", failed);
    // Redirecting to a plain GET means that reloading the page repeats the notice and not the
    // action.
    return seeOther(w, managePath(number) + "?done=" + std::string(entry->done));
}

// A session of today's pages at the edit step, the posting's choices and form filled in.
SiteResponse TodayFlow::startEdit(const PageWriter& w, const PublishedPosting& posting) {
    // Each press of edit opens a session of its own, and the posting stays as it is until publish
    // is pressed there.
    const std::string key = sessions_.open(std::string(kTodayPlacement), {});
    TodayProgress& progress = sessions_.find(key, kTodayPlacement)->today;
    progress.step = TodayStep::Edit;
    progress.choices = posting.choices;
    progress.edit = posting.fields;
    // Anything but 0 sends the press of publish to update instead of adding a new posting; publish
    // numbers start above 0.
    progress.editing = posting.number;
    return seeOther(w, stepPath(key, progress.step));
}

} // namespace quillmoor::localsite
