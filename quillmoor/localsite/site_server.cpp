#include "site_server.h"

#include "bounded_server.h"
#include "held_connection.h"
#include "status_pages.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace quillmoor::localsite {
namespace {

// How often a stalled page looks at the stop flag; a client leaving wakes it at once.
constexpr std::chrono::milliseconds kStallWatch{100};

// A posted body as the site takes it.
struct PostedBody {
    FormFields form;
    std::vector<UploadedFile> files;
};

// Reads a posted form ourselves: the library's own reading caps url-encoded
// bodies at 8 KiB and puts no cap on chunked or compressed ones. Fields count
// against `SiteServer::kMaxBody` and, in a multipart body, everything against
// `uploadLimit`. False when the body is over a limit or malformed.
bool readForm(const httplib::Request& request, const httplib::ContentReader& reader,
              std::size_t uploadLimit, PostedBody& body, bool& tooLarge) {
    std::size_t total = 0;
    std::size_t fieldBytes = 0;
    const auto fits = [&](std::size_t more, bool isField, std::size_t limit) {
        total += more;
        fieldBytes += isField ? more : 0;
        tooLarge = total > limit || fieldBytes > SiteServer::kMaxBody;
        return !tooLarge;
    };
    if (request.is_multipart_form_data()) {
        httplib::MultipartFormDataItems parts;
        const bool read = reader(
            [&](const httplib::MultipartFormData& part) {
                parts.push_back(part);
                return fits(part.name.size() + part.filename.size() + part.content_type.size(),
                            part.filename.empty(), uploadLimit);
            },
            [&](const char* data, std::size_t length) {
                if (parts.empty() || !fits(length, parts.back().filename.empty(), uploadLimit))
                    return false;
                parts.back().content.append(data, length);
                return true;
            });
        // A file input left empty comes as a part without a file name: a field.
        for (auto& part : parts)
            if (part.filename.empty())
                body.form.push_back({validUtf8(part.name), validUtf8(part.content)});
            else
                body.files.push_back({validUtf8(part.name), validUtf8(part.filename),
                                      validUtf8(part.content_type), std::move(part.content)});
        return read;
    }
    std::string text;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (!fits(length, true, SiteServer::kMaxBody))
            return false;
        text.append(data, length);
        return true;
    });
    if (request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
        body.form = parseFormBody(text);
    return read;
}

FormFields queryOf(const httplib::Request& request) {
    FormFields fields;
    for (const auto& [name, value] : request.params)
        fields.push_back({validUtf8(name), validUtf8(value)});
    return fields;
}

FormFields cookiesOf(const httplib::Request& request) {
    return parseCookieHeader(validUtf8(request.get_header_value("Cookie")));
}

// Declares the whole page but sends only its first `opening` bytes, then
// nothing until the client leaves or the server stops. A provider with a
// length, not a chunked one: the library compresses only chunked and
// in-memory bodies, and a compressor would hold the opening back.
void stall(std::string html, std::size_t opening, HeldConnection client,
           const std::atomic<bool>& stopping, httplib::Response& response) {
    const std::size_t length = html.size();
    response.set_content_provider(
        length, std::string(kHtmlType),
        [html = std::move(html), opening, client, &stopping](std::size_t offset, std::size_t left,
                                                             httplib::DataSink& sink) {
            if (offset < opening)
                return sink.write(html.data() + offset, std::min(opening - offset, left));
            // The library checks for its own stop between calls too; this doesn't lean on that.
            return !stopping && client.clientStays(kStallWatch);
        });
}

} // namespace

SiteServer::SiteServer(SiteConfig config, Journal& journal, const ConnectionLimits& limits)
    : site_(config, journal), maxUploadBody_(config.pictures.maxBytes + kMaxBody),
      server_(std::make_unique<BoundedServer>(limits)) {
    // A declared length past the largest upload gets 413 without its body being kept.
    server_->set_payload_max_length(maxUploadBody_);
    server_->set_keep_alive_timeout(2);
    // A page's head and body go out in two writes: without this the body waits
    // for the client's delayed acknowledgement of the head, 40 ms a page.
    server_->set_tcp_nodelay(true);
    // Without the library's SO_REUSEPORT a second server can't quietly share our port.
    server_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    const auto answer = [this](const httplib::Request& request, SiteRequest siteRequest,
                               httplib::Response& response) {
        SiteResponse page = site_.handle(siteRequest);
        response.status = page.status;
        if (!page.allow.empty())
            response.set_header("Allow", page.allow);
        if (!page.location.empty())
            response.set_header("Location", page.location);
        if (!page.setCookie.empty())
            response.set_header("Set-Cookie", page.setCookie);
        response.set_header("Cache-Control", "no-store");
        if (page.stallAfter)
            stall(std::move(page.html), *page.stallAfter,
                  HeldConnection(port_, request.remote_port), stopRequested_, response);
        else
            response.set_content(std::move(page.html), std::string(kHtmlType));
    };
    server_->Get(".*", [answer](const httplib::Request& request, httplib::Response& response) {
        answer(
            request,
            {request.method, validUtf8(request.path), queryOf(request), {}, {}, cookiesOf(request)},
            response);
    });
    server_->Post(".*", [this, answer](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) {
        PostedBody body;
        bool tooLarge = false;
        if (!readForm(request, reader, maxUploadBody_, body, tooLarge)) {
            // A declared length over the limit is caught by the library itself.
            response.status = tooLarge || response.status == 413 ? 413 : 400;
            response.set_content(statusPage(response.status), std::string(kHtmlType));
            return;
        }
        answer(request,
               {request.method, validUtf8(request.path), queryOf(request), std::move(body.form),
                std::move(body.files), cookiesOf(request)},
               response);
    });

    // Errors the library raises itself (body too large, bad request line,
    // other methods) still get a readable page.
    server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            response.set_content(statusPage(response.status), std::string(kHtmlType));
    });
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content(statusPage(500), std::string(kHtmlType));
        });
}

SiteServer::~SiteServer() {
    stop();
}

bool SiteServer::bind(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            return false;
    } else {
        if (!server_->bind_to_port("127.0.0.1", port))
            return false;
        port_ = port;
    }
    server_->widenBacklog();
    site_.setOrigin("http://127.0.0.1:" + std::to_string(port_));
    return true;
}

bool SiteServer::run() {
    // Announce running before looking at the stop flag; stop() does the
    // reverse, so one of the two always sees the other.
    state_ = RunState::Running;
    if (!stopRequested_)
        server_->listen_after_bind();
    state_ = RunState::Done;
    return stopRequested_;
}

void SiteServer::runInBackground() {
    background_ = std::thread([this] { run(); });
}

void SiteServer::stop() {
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    // httplib ignores stop() before its loop runs and must not get it twice.
    while (!stopIssued_ && state_ == RunState::Running) {
        if (server_->is_running()) {
            server_->stop();
            stopIssued_ = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (background_.joinable())
        background_.join();
}

} // namespace quillmoor::localsite
