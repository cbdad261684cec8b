#include "site.h"
#include "text.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quillmoor::localsite;

namespace {

// A few requests to one site, a line each: the first byte picks the method,
// then the path and query up to the first blank, then the form body, and after
// a tab the bytes of a picture sent with it. Built as the HTTP server builds
// them, so the session state carries from one to the next; a path's "/k/@"
// stands for the session the last redirect named.
SiteRequest requestOf(std::string_view line, const std::string& session) {
    static constexpr std::string_view kMethods[] = {"GET", "HEAD", "POST", "PUT"};
    SiteRequest request;
    if (line.empty())
        return request;
    request.method = std::string(kMethods[static_cast<unsigned char>(line.front()) % 4]);
    line.remove_prefix(1);
    const std::size_t blank = line.find(' ');
    const std::string_view target = line.substr(0, blank);
    std::string_view body = blank == std::string_view::npos ? "" : line.substr(blank + 1);
    const std::size_t tab = body.find('\t');
    if (tab != std::string_view::npos) {
        request.files.push_back(
            {"picture", "picture.jpg", "image/jpeg", std::string(body.substr(tab + 1))});
        body = body.substr(0, tab);
    }
    const std::size_t question = target.find('?');
    request.path = validUtf8(target.substr(0, question));
    if (request.path.starts_with("/k/@"))
        request.path = session + request.path.substr(4);
    if (request.method == "POST")
        request.form = parseFormBody(body);
    if (question != std::string_view::npos)
        request.query = parseFormBody(target.substr(question + 1));
    return request;
}

} // namespace

// Every answer is a status a server sends, in markup that is valid UTF-8,
// a 405 says what is allowed and a 303 where to go.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Journal journal; // never opened: appends go nowhere
    SiteConfig config;
    config.verification = VerificationPolicy::everyNth(2);
    config.frames = size % 2 == 0;
    config.pictures = PictureLimits{64, 2};
    if (size % 3 == 0) {
        config.flow = SiteFlow::Today;
        config.today.outsideArea = {"1"};
        config.today.postLimit = 2;
        config.today.mailConfirm = size % 5 == 0;
        config.today.returning = size % 7 == 0;
    }
    Site site(config, journal);
    site.setOrigin("http://127.0.0.1:8080");
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string session = "/k/";
    for (int count = 0; count < 16 && !rest.empty(); ++count) {
        const std::size_t end = rest.find('\n');
        const SiteResponse response = site.handle(requestOf(rest.substr(0, end), session));
        rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
        if (response.status < 200 || response.status > 599)
            __builtin_trap();
        if (validUtf8(response.html) != response.html)
            __builtin_trap();
        if (response.status == 405 && response.allow.empty())
            __builtin_trap();
        if (response.status == 303 && response.location.empty())
            __builtin_trap();
        if (const std::size_t at = response.location.find("/k/"); at != std::string::npos)
            session = response.location.substr(at, response.location.find('?') - at);
    }
    return 0;
}
