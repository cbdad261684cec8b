#include "site.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace quillmoor::localsite {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kBrand = "localboard";
constexpr std::size_t kMaxOpenSessions = 1000;

constexpr std::array kWords = {"amber"sv, "brick"sv, "cedar"sv, "daisy"sv, "eagle"sv, "flint"sv,
                               "grape"sv, "heron"sv, "ivory"sv, "jolly"sv, "koala"sv, "lemon"sv,
                               "maple"sv, "noble"sv, "ocean"sv, "piano"sv, "quilt"sv, "river"sv,
                               "stone"sv, "tiger"sv, "umber"sv, "vivid"sv, "whale"sv, "zebra"sv};

// The fields every form of the posting carries besides the ad itself.
constexpr std::array kControlFields = {"postingKey"sv, "previewForm"sv, "finishForm"sv,
                                       "verificationWord"sv};

struct StaticPage {
    std::string_view slug;
    std::string_view title;
    std::string_view body;
};

constexpr std::array kStaticPages = {
    StaticPage{"about", "about",
               "<h1>about localboard</h1>\n<p>A local board of classified ads for people in "
               "the same town: things for sale, services and community notices.</p>\n"},
    StaticPage{
        "safety", "safety tips",
        "<h1>safety tips</h1>\n<ul>\n<li>Deal locally, face to face.</li>\n<li>Never "
        "wire money or pay with gift cards.</li>\n<li>Meet in a public place.</li>\n</ul>\n"},
    StaticPage{"terms", "terms of use",
               "<h1>terms of use</h1>\n<p>Post only what is legal where you live, once, in "
               "one city and one category.</p>\n"},
    StaticPage{"privacy", "privacy",
               "<h1>privacy</h1>\n<p>Email addresses are used only to send you the link that "
               "manages your posting.</p>\n"},
    StaticPage{"account", "my account",
               "<h1>my account</h1>\n<p>Accounts are not kept on this local site: every "
               "posting is managed through the email sent to you.</p>\n"},
};

std::string trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool looksLikeEmail(std::string_view text) {
    const std::size_t at = text.rfind('@');
    if (text.size() > 254 || at == std::string_view::npos || at == 0 || at + 1 == text.size())
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;
    return true;
}

std::string blankIfMissing(const FormFields& fields, std::string_view name) {
    const std::string* value = findField(fields, name);
    return value == nullptr ? std::string{} : *value;
}

// The ad as the posting form sent it, without the buttons and session fields.
FormFields adFields(const FormFields& form) {
    FormFields ad;
    for (const auto& field : form)
        if (std::find(kControlFields.begin(), kControlFields.end(), field.name) ==
            kControlFields.end())
            ad.push_back(field);
    return ad;
}

std::vector<std::string> problemsWith(const FormFields& ad) {
    std::vector<std::string> problems;
    if (trim(blankIfMissing(ad, "PostingTitle")).empty())
        problems.emplace_back("The posting title is missing.");
    if (trim(blankIfMissing(ad, "PostingBody")).empty())
        problems.emplace_back("The posting body is missing.");
    const std::string email = trim(blankIfMissing(ad, "FromEMail"));
    if (email.empty())
        problems.emplace_back("Your email address is missing.");
    else if (!looksLikeEmail(email))
        problems.emplace_back("Your email address does not look like one (name@example.com).");
    return problems;
}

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

std::string regionPath(const Region& region) {
    return "/" + slugOf(region.name);
}
std::string cityPath(const Region& region, std::string_view city) {
    return regionPath(region) + "/" + slugOf(city);
}
std::string postPath(const Region& region, std::string_view city) {
    return cityPath(region, city) + "/post";
}
std::string categoryPath(const Region& region, std::string_view city,
                         const CategoryEntry& category) {
    return postPath(region, city) + "/" + slugOf(category.category);
}
std::string formPath(const Placement& at) {
    return categoryPath(*at.region, at.city, *at.category) + "/" + slugOf(at.subCategory);
}

// Builds pages whose links all point at one origin.
class Writer {
public:
    explicit Writer(const std::string& origin) : origin_(origin) {}

    std::string url(std::string_view path) const { return origin_ + std::string(path); }

    // Inner markup is the escaped text alone, nothing around it: the desktop
    // program matches links on exactly this.
    std::string link(std::string_view path, std::string_view text) const {
        return "<a href=\"" + escapeAttribute(url(path)) + "\">" + escapeText(text) + "</a>";
    }

    std::string formStart(std::string_view action) const {
        return "<form method=\"post\" action=\"" + escapeAttribute(url(action)) + "\">\n";
    }

    std::string frames(int count) const {
        static constexpr std::array<std::string_view, 2> kFrames = {"notice", "status"};
        std::string out;
        for (int i = 0; i < count && i < static_cast<int>(kFrames.size()); ++i)
            out += "<iframe src=\"" + escapeAttribute(url("/frame/" + std::string(kFrames[i]))) +
                   "\" title=\"" + std::string(kFrames[i]) +
                   "\" width=\"300\" height=\"60\"></iframe>\n";
        return out;
    }

    std::string page(std::string_view title, std::string_view body) const {
        std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>" +
                          escapeText(title) + " | " + std::string(kBrand) +
                          "</title>\n"
                          "<style>body{font-family:sans-serif;margin:1em 2em}"
                          "header,footer{margin:1em 0;color:#555}"
                          ".errors,.error{color:#a00}.unavailable{color:#999}</style>\n"
                          "</head>\n<body>\n<header>" +
                          link("/", kBrand) + " | " + link("/account", "my account") + " | " +
                          link("/help", "help") + "</header>\n<main>\n";
        out += body;
        out += "</main>\n<footer>" + link("/about", "about") + " | " +
               link("/safety", "safety tips") + " | " + link("/terms", "terms of use") + " | " +
               link("/privacy", "privacy") + "</footer>\n</body>\n</html>\n";
        return out;
    }

    // "all regions > Texas > Austin", the last step plain text when it is this page.
    std::string crumbs(const Region& region, std::string_view city = {},
                       bool cityIsHere = false) const {
        std::string out = "<p class=\"crumbs\">" + link("/", "all regions") + " &gt; ";
        if (city.empty())
            return out + escapeText(region.name) + "</p>\n";
        out += link(regionPath(region), region.name) + " &gt; ";
        out += cityIsHere ? escapeText(city) : link(cityPath(region, city), city);
        return out + "</p>\n";
    }

private:
    const std::string& origin_;
};

std::string listItem(std::string_view content) {
    return "<li>" + std::string(content) + "</li>\n";
}

std::string multiline(std::string_view text) {
    std::string out;
    for (const char c : escapeText(text)) {
        if (c == '\n')
            out += "<br>\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string hiddenFields(const FormFields& fields) {
    std::string out;
    for (const auto& field : fields)
        out += "<input type=\"hidden\" name=\"" + escapeAttribute(field.name) + "\" value=\"" +
               escapeAttribute(field.value) + "\">\n";
    return out;
}

std::string placementText(const Placement& at) {
    return escapeText(at.city) + " &gt; <span class=\"category\">" +
           escapeText(at.category->category) + "</span> &gt; <span class=\"subcategory\">" +
           escapeText(at.subCategory) + "</span>";
}

SiteResponse notFound(const Writer& w, std::string_view path) {
    return {404,
            w.page("page not found", "<h1>page not found</h1>\n<p>There is no page at " +
                                         escapeText(path) + ".</p>\n<p>" +
                                         w.link("/", "back to the home page") + "</p>\n"),
            {}};
}

SiteResponse methodNotAllowed(const Writer& w, std::string_view allow) {
    return {405,
            w.page("not allowed", "<h1>not allowed</h1>\n<p>This address takes only " +
                                      std::string(allow) + " requests.</p>\n<p>" +
                                      w.link("/", "back to the home page") + "</p>\n"),
            std::string(allow)};
}

SiteResponse cannotGoOn(const Writer& w, std::string_view reason) {
    return {400,
            w.page("posting stopped", "<h1>this posting cannot go on</h1>\n<p class=\"error\">" +
                                          escapeText(reason) + "</p>\n<p>" +
                                          w.link("/", "start again from the home page") + "</p>\n"),
            {}};
}

std::string homePage(const Writer& w) {
    std::string body = "<h1>local classifieds</h1>\n<p>Choose your region:</p>\n";
    std::string_view country;
    for (const auto& region : regions()) {
        if (region.country != country) {
            if (!country.empty())
                body += "</ul>\n";
            country = region.country;
            body += "<h2>" + escapeText(country) + "</h2>\n<ul class=\"regions\">\n";
        }
        body += listItem(w.link(regionPath(region), region.name));
    }
    body += "</ul>\n<p>New here? Read the " + w.link("/safety", "safety tips") +
            " before you meet a buyer.</p>\n";
    return w.page("local classifieds", body);
}

std::string regionPage(const Writer& w, const Region& region) {
    std::string body = w.crumbs(region) + "<h1>" + escapeText(region.name) +
                       "</h1>\n<p>Choose the nearest city:</p>\n<ul class=\"cities\">\n";
    for (const auto& city : region.cities)
        body += listItem(w.link(cityPath(region, city), city));
    body += "</ul>\n";
    return w.page(region.name, body);
}

std::string cityPage(const Writer& w, const Region& region, std::string_view city,
                     bool withFrames) {
    // Real city pages differ in the capitals of this link; the program has to cope.
    const auto index = std::distance(region.cities.begin(),
                                     std::find(region.cities.begin(), region.cities.end(), city));
    const std::string_view postText =
        index % 2 == 0 ? "post to classifieds" : "Post to Classifieds";
    const std::string here = cityPath(region, city);
    std::string body = w.crumbs(region, city, true) + "<h1>" + escapeText(city) + "</h1>\n" +
                       "<ul class=\"actions\">\n" +
                       listItem(w.link(postPath(region, city), postText)) +
                       listItem(w.link(here + "/search", "search")) +
                       listItem(w.link(here + "/events", "event calendar")) + "</ul>\n" +
                       "<h2>browse</h2>\n<ul class=\"browse\">\n";
    for (const std::string_view section :
         {"community"sv, "housing"sv, "jobs"sv, "for sale"sv, "services"sv, "gigs"sv})
        body += listItem(w.link(here + "/search?section=" + slugOf(section), section));
    body += "</ul>\n<h2>nearby</h2>\n<ul class=\"nearby\">\n";
    for (const auto& other : region.cities)
        if (other != city)
            body += listItem(w.link(cityPath(region, other), other));
    body += "</ul>\n";
    if (withFrames)
        body += w.frames(2);
    return w.page(city, body);
}

std::string cityStubPage(const Writer& w, const Region& region, std::string_view city,
                         std::string_view what, const FormFields& query) {
    std::string body = w.crumbs(region, city);
    if (what == "search") {
        body += "<h1>search " + escapeText(city) + "</h1>\n<p>Nothing matches";
        if (const std::string* words = findField(query, "query"); words && !words->empty())
            body += " \"" + escapeText(*words) + "\"";
        if (const std::string* section = findField(query, "section"); section && !section->empty())
            body += " in " + escapeText(*section);
        body += " yet.</p>\n";
    } else {
        body += "<h1>event calendar</h1>\n<p>No events are listed for " + escapeText(city) +
                " yet.</p>\n";
    }
    return w.page(what, body);
}

std::string categoryPage(const Writer& w, const Region& region, std::string_view city,
                         bool withFrames) {
    // Types this site doesn't take stay as plain text, so no link can steal a match.
    std::string body = w.crumbs(region, city) +
                       "<h1>what type of posting is this:</h1>\n<ul class=\"types\">\n"
                       "<li class=\"unavailable\">job offered</li>\n"
                       "<li class=\"unavailable\">housing offered</li>\n";
    for (const auto& entry : subCategoryTable())
        body += listItem(w.link(categoryPath(region, city, entry), entry.category));
    body += "<li class=\"unavailable\">event / class</li>\n</ul>\n";
    if (withFrames)
        body += w.frames(1);
    return w.page("post to " + std::string(city), body);
}

std::string subCategoryPage(const Writer& w, const Region& region, std::string_view city,
                            const CategoryEntry& category) {
    std::string body = w.crumbs(region, city) + "<p>" +
                       w.link(postPath(region, city), "change the type of posting") + "</p>\n<h1>" +
                       escapeText(category.category) +
                       "</h1>\n<p>Choose the category that fits best:</p>\n<ul class=\"subs\">\n";
    for (const auto& sub : category.subCategories)
        body += listItem(w.link(categoryPath(region, city, category) + "/" + slugOf(sub), sub));
    body += "</ul>\n";
    return w.page(category.category, body);
}

std::string formPage(const Writer& w, const Placement& at, const FormFields& ad,
                     const std::vector<std::string>& problems) {
    const auto value = [&](std::string_view name) {
        return escapeAttribute(blankIfMissing(ad, name));
    };
    std::string body = w.crumbs(*at.region, at.city) + "<h1>create a posting</h1>\n<p>" +
                       placementText(at) + "</p>\n";
    if (!problems.empty()) {
        body += "<ul class=\"errors\">\n";
        for (const auto& problem : problems)
            body += listItem(escapeText(problem));
        body += "</ul>\n";
    }
    // Plain text inputs without "required": a browser must not hold back the
    // desktop program's submission; the server checks instead.
    body += w.formStart(formPath(at) + "/preview") +
            "<p><label>posting title <input type=\"text\" name=\"PostingTitle\" size=\"60\" "
            "value=\"" +
            value("PostingTitle") +
            "\"></label></p>\n"
            "<p><label>price <input type=\"text\" name=\"Ask\" size=\"8\" value=\"" +
            value("Ask") +
            "\"></label>\n"
            "<label>area or neighbourhood <input type=\"text\" name=\"GeographicArea\" size=\"30\" "
            "value=\"" +
            value("GeographicArea") +
            "\"></label></p>\n"
            "<p><label>posting body<br>\n<textarea name=\"PostingBody\" rows=\"12\" "
            "cols=\"80\">\n" +
            value("PostingBody") +
            "</textarea></label></p>\n"
            "<p><label>your email address <input type=\"text\" name=\"FromEMail\" size=\"40\" "
            "value=\"" +
            value("FromEMail") +
            "\"></label></p>\n"
            "<p><input type=\"submit\" name=\"previewForm\" value=\"Continue\"></p>\n</form>\n";
    return w.page(at.subCategory, body);
}

std::string previewPage(const Writer& w, const Placement& at, const FormFields& ad,
                        std::string_view key, std::string_view word, std::string_view error,
                        bool withFrames) {
    std::string body = "<h1>preview your posting</h1>\n<p>" + placementText(at) +
                       "</p>\n<section class=\"ad\">\n<h2 class=\"ad-title\">" +
                       escapeText(blankIfMissing(ad, "PostingTitle")) + "</h2>\n";
    if (const std::string ask = blankIfMissing(ad, "Ask"); !ask.empty())
        body += "<p class=\"ad-price\">price: " + escapeText(ask) + "</p>\n";
    if (const std::string area = blankIfMissing(ad, "GeographicArea"); !area.empty())
        body += "<p class=\"ad-area\">(" + escapeText(area) + ")</p>\n";
    body +=
        "<div class=\"ad-body\">" + multiline(blankIfMissing(ad, "PostingBody")) +
        "</div>\n<p class=\"ad-reply\">reply to: " + escapeText(blankIfMissing(ad, "FromEMail")) +
        "</p>\n</section>\n";
    if (!error.empty())
        body += "<p class=\"error\">" + escapeText(error) + "</p>\n";
    body += w.formStart(formPath(at) + "/images") +
            "<input type=\"hidden\" name=\"postingKey\" value=\"" + escapeAttribute(key) + "\">\n" +
            hiddenFields(ad);
    if (!word.empty())
        body += "<p class=\"verification\">To show that you are a person, type the word <b "
                "class=\"verification-word\">" +
                escapeText(word) +
                "</b> into this box: <input type=\"text\" name=\"verificationWord\" value=\"\" "
                "size=\"10\" autocomplete=\"off\" autofocus></p>\n";
    body += "<p><input type=\"submit\" name=\"finishForm\" value=\"Continue\"></p>\n</form>\n";
    if (withFrames)
        body += w.frames(1);
    return w.page("preview", body);
}

std::string imagesPage(const Writer& w, const Placement& at, const FormFields& ad,
                       std::string_view key) {
    return w.page("add images",
                  "<h1>add images</h1>\n<p>" + placementText(at) +
                      "</p>\n<p>Images are optional and this local site keeps none, so you "
                      "can go straight on.</p>\n" +
                      w.formStart(formPath(at) + "/publish") +
                      "<input type=\"hidden\" name=\"postingKey\" value=\"" + escapeAttribute(key) +
                      "\">\n" + hiddenFields(ad) +
                      "<p><input type=\"submit\" name=\"finishForm\" value=\"done with "
                      "images\"></p>\n</form>\n");
}

std::string confirmationPage(const Writer& w, const Placement& at, const FormFields& ad,
                             std::uint64_t number) {
    return w.page("posted", "<h1>thanks for posting with us</h1>\n<p>Your posting \"" +
                                escapeText(blankIfMissing(ad, "PostingTitle")) + "\" in " +
                                placementText(at) + " is published as number " +
                                std::to_string(number) + ".</p>\n<p>We have sent an email to " +
                                escapeText(blankIfMissing(ad, "FromEMail")) +
                                " with the link to edit or delete it.</p>\n<p>Questions? See our " +
                                w.link("/help", "help pages") + ".</p>\n<p>" +
                                w.link(postPath(*at.region, at.city),
                                       "post another ad in " + std::string(at.city)) +
                                "</p>\n");
}

std::string helpPage(const Writer& w) {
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

std::string resendFormPage(const Writer& w, std::string_view email, std::string_view error) {
    std::string body = "<h1>resend self-publishing emails</h1>\n<p>Type the email address you "
                       "posted with and we will send its emails again.</p>\n";
    if (!error.empty())
        body += "<p class=\"error\">" + escapeText(error) + "</p>\n";
    body += w.formStart("/help/resend") +
            "<p><label>email address <input type=\"text\" name=\"email\" size=\"40\" value=\"" +
            escapeAttribute(email) +
            "\"></label>\n<input type=\"submit\" value=\"Resend\"></p>\n</form>\n";
    return w.page("resend", body);
}

std::string resendDonePage(const Writer& w, std::string_view email) {
    return w.page("emails re-sent",
                  "<h1>emails re-sent</h1>\n<p>We have re-sent the self-publishing email(s) for "
                  "postings from " +
                      escapeText(email) + ".</p>\n<p>" + w.link("/", "back to the home page") +
                      "</p>\n");
}

std::string frameDocument(std::string_view name) {
    const std::string_view text = name == "notice"
                                      ? "Never pay by wire transfer to someone you have not met."
                                      : "All systems normal.";
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" +
           std::string(name) + "</title></head>\n<body><p>" + std::string(text) +
           "</p></body>\n</html>\n";
}

} // namespace

Site::Site(SiteConfig config, Journal& journal)
    : config_(config), journal_(journal), random_(std::random_device{}()) {}

SiteResponse Site::handle(const SiteRequest& request) {
    const Writer w(origin_);
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    const bool isPost = request.method == "POST";
    const auto get = [&](const std::string& html) -> SiteResponse {
        if (!isGet)
            return methodNotAllowed(w, "GET, HEAD");
        return {200, html, {}};
    };
    const auto segments = splitPath(request.path);
    const std::size_t depth = segments.size();

    if (depth == 0)
        return get(homePage(w));
    if (depth == 1 && segments[0] == "help")
        return get(helpPage(w));
    if (depth == 1)
        for (const auto& page : kStaticPages)
            if (segments[0] == page.slug)
                return get(w.page(page.title, page.body));
    if (depth == 2 && segments[0] == "help" && segments[1] == "resend") {
        if (isPost)
            return resend(request.form);
        return get(resendFormPage(w, {}, {}));
    }
    if (depth == 2 && segments[0] == "frame" &&
        (segments[1] == "notice" || segments[1] == "status"))
        return get(frameDocument(segments[1]));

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
    if (sub == nullptr || depth > 6)
        return notFound(w, request.path);
    const Placement placement{region, *city, category, *sub};
    if (depth == 5)
        return get(formPage(w, placement, {}, {}));
    return postingStep(segments[5], placement, request);
}

SiteResponse Site::postingStep(std::string_view step, const Placement& placement,
                               const SiteRequest& request) {
    const Writer w(origin_);
    if (step != "preview" && step != "images" && step != "publish")
        return notFound(w, request.path);
    if (request.method != "POST")
        return methodNotAllowed(w, "POST");
    if (step == "preview")
        return preview(placement, request.form);
    if (step == "images")
        return addImages(placement, request.form);
    return publish(placement, request.form);
}

SiteResponse Site::preview(const Placement& placement, const FormFields& form) {
    const Writer w(origin_);
    const FormFields ad = adFields(form);
    if (const auto problems = problemsWith(ad); !problems.empty())
        return {200, formPage(w, placement, ad, problems), {}};

    std::string key;
    std::string word;
    {
        std::lock_guard lock(mutex_);
        ++postings_;
        key = newSessionKey();
        if (config_.verification.asksFor(postings_))
            word = pickWord();
        sessions_[key] = Session{formPath(placement), word, false};
        sessionOrder_.push_back(key);
        // Abandoned postings must not grow memory without bound.
        while (sessionOrder_.size() > kMaxOpenSessions) {
            sessions_.erase(sessionOrder_.front());
            sessionOrder_.pop_front();
        }
    }
    return {200, previewPage(w, placement, ad, key, word, {}, config_.frames), {}};
}

SiteResponse Site::addImages(const Placement& placement, const FormFields& form) {
    const Writer w(origin_);
    const std::string key = blankIfMissing(form, "postingKey");
    const FormFields ad = adFields(form);
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(key);
    if (found == sessions_.end() || found->second.placement != formPath(placement))
        return cannotGoOn(w, "This posting is unknown, expired or already published.");
    if (!problemsWith(ad).empty())
        return cannotGoOn(w, "The ad came back without its title, body or email address.");
    Session& session = found->second;
    if (!session.word.empty() && !session.verified) {
        const std::string typed = trim(blankIfMissing(form, "verificationWord"));
        if (upperAscii(typed) != upperAscii(session.word)) {
            session.word = pickWord();
            return {200,
                    previewPage(w, placement, ad, key, session.word,
                                typed.empty() ? "Please type the word shown below."
                                              : "The word you typed does not match. Please try "
                                                "the new word below.",
                                config_.frames),
                    {}};
        }
        session.verified = true;
    }
    return {200, imagesPage(w, placement, ad, key), {}};
}

SiteResponse Site::publish(const Placement& placement, const FormFields& form) {
    const Writer w(origin_);
    const std::string key = blankIfMissing(form, "postingKey");
    const FormFields ad = adFields(form);
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(key);
        if (found == sessions_.end() || found->second.placement != formPath(placement))
            return cannotGoOn(w, "This posting is unknown, expired or already published.");
        if (!problemsWith(ad).empty())
            return cannotGoOn(w, "The ad came back without its title, body or email address.");
        if (!found->second.word.empty() && !found->second.verified)
            return cannotGoOn(w, "The verification word was never typed in.");
        sessions_.erase(found);
        std::erase(sessionOrder_, key);
        number = ++published_;
    }
    const PostedAd posted{std::string(placement.region->name), std::string(placement.city),
                          std::string(placement.category->category),
                          std::string(placement.subCategory), ad};
    if (!journal_.append(postEntry(posted, utcTimestamp(std::chrono::system_clock::now()))))
        return {500,
                w.page("not recorded", "<h1>not recorded</h1>\n<p class=\"error\">The posting "
                                       "could not be written to the journal.</p>\n"),
                {}};
    return {200, confirmationPage(w, placement, ad, number), {}};
}

SiteResponse Site::resend(const FormFields& form) {
    const Writer w(origin_);
    const std::string* typed = findField(form, "email");
    const std::string email = typed == nullptr ? std::string{} : trim(*typed);
    if (email.empty())
        return {200, resendFormPage(w, email, "Please type your email address."), {}};
    if (!looksLikeEmail(email))
        return {200,
                resendFormPage(w, email,
                               "That does not look like an email address "
                               "(name@example.com)."),
                {}};
    if (!journal_.append(resendEntry(email, utcTimestamp(std::chrono::system_clock::now()))))
        return {500,
                w.page("not recorded", "<h1>not recorded</h1>\n<p class=\"error\">The request "
                                       "could not be written to the journal.</p>\n"),
                {}};
    return {200, resendDonePage(w, email), {}};
}

std::string Site::pickWord() {
    std::uniform_int_distribution<std::size_t> pick(0, kWords.size() - 1);
    std::string word(kWords[pick(random_)]);
    journal_.append(verificationEntry(word, utcTimestamp(std::chrono::system_clock::now())));
    return word;
}

std::string Site::newSessionKey() {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string key;
    for (int round = 0; round < 2; ++round) {
        std::uint64_t bits = random_();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            key += kHex[bits & 0xF];
    }
    return key;
}

} // namespace quillmoor::localsite
