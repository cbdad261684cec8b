#pragma once

#include "page_reader.h"
#include "site_server.h"
#include "temp_file.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace localsite_test {

struct Page {
    int status = 0; // 0: no answer at all
    std::string url;
    std::string html;
    std::string contentType;
};

using Typed = std::vector<std::pair<std::string, std::string>>;

// The verification word shown on a preview page, or "".
inline std::string wordOn(const Page& page) {
    static const std::regex word(R"(<b class="verification-word">([a-z]{5})</b>)");
    std::smatch match;
    return std::regex_search(page.html, match, word) ? match[1].str() : std::string{};
}

// One in-process site on a free port per test, journaling to a fresh file.
class LocalSite : public testing::Test {
protected:
    void start(quillmoor::localsite::SiteConfig config = {},
               const quillmoor::localsite::ConnectionLimits& limits = {}) {
        journalPath_ = freshTempFile("localsite-journal");
        std::string error;
        ASSERT_TRUE(journal_.open(journalPath_, error)) << error;
        server_ = std::make_unique<quillmoor::localsite::SiteServer>(config, journal_, limits);
        ASSERT_TRUE(server_->bind(0));
        server_->runInBackground();
        origin_ = "http://127.0.0.1:" + std::to_string(server_->port());
    }

    void TearDown() override {
        server_.reset();
        if (!journalPath_.empty())
            std::remove(journalPath_.c_str());
    }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_connection_timeout(2);
        c.set_read_timeout(5);
        return c;
    }

    // The path part of an absolute link to this site; fails on any other link.
    std::string pathOf(const std::string& url) const {
        EXPECT_TRUE(url.starts_with(origin_ + "/")) << "not a link into the site: " << url;
        return url.starts_with(origin_) ? url.substr(origin_.size()) : "/";
    }

    Page get(const std::string& pathOrUrl) const {
        const std::string path = pathOrUrl.starts_with("http") ? pathOf(pathOrUrl) : pathOrUrl;
        auto result = client().Get(path);
        if (!result)
            return {0, origin_ + path, {}, {}};
        return {result->status, origin_ + path, result->body,
                result->get_header_value("Content-Type")};
    }

    Page post(const std::string& path, const std::string& body,
              const std::string& type = "application/x-www-form-urlencoded") const {
        auto result = client().Post(path, body, type);
        if (!result)
            return {0, origin_ + path, {}, {}};
        return {result->status, origin_ + path, result->body,
                result->get_header_value("Content-Type")};
    }

    // Follows the first link whose inner HTML contains `text`, as the program does.
    Page follow(const Page& from, std::string_view text) const {
        const auto link = firstLinkContaining(from.html, text);
        if (!link) {
            ADD_FAILURE() << "no link containing '" << text << "' on " << from.url;
            return {};
        }
        EXPECT_TRUE(link->href.starts_with("http://") || link->href.starts_with("https://"))
            << link->href;
        return get(link->href);
    }

    // Fills the fields by name (any case) and presses the button found by
    // name or caption, posting its form the way a browser does.
    Page submit(const Page& from, std::string_view button, const Typed& typed = {}) const {
        for (const auto& form : formsOf(from.html)) {
            const auto pressed =
                std::find_if(form.controls.begin(), form.controls.end(), [&](const Control& c) {
                    return upper(c.type) == "SUBMIT" &&
                           (upper(c.name) == upper(button) || upper(c.value) == upper(button));
                });
            if (pressed == form.controls.end())
                continue;
            std::vector<std::pair<std::string, std::string>> fields;
            std::size_t filled = 0;
            for (const auto& c : form.controls) {
                if (c.name.empty() || (upper(c.type) == "SUBMIT" && &c != &*pressed))
                    continue;
                std::string value = c.value;
                for (const auto& [name, text] : typed)
                    if (upper(name) == upper(c.name) && upper(c.type) != "SUBMIT") {
                        value = text;
                        ++filled;
                    }
                fields.emplace_back(c.name, value);
            }
            EXPECT_EQ(filled, typed.size()) << "a field to fill is missing on " << from.url;
            EXPECT_EQ(form.method, "POST");
            return post(pathOf(form.action), encodeForm(fields));
        }
        ADD_FAILURE() << "no button '" << button << "' on " << from.url;
        return {};
    }

    // Journal lines with the time replaced by "T", so they compare exactly.
    // The journal's posts and resends; the words the site asked for are left
    // out unless `withWords`.
    std::vector<std::string> journalLines(bool withWords = false) const {
        static const std::regex time(R"re("time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\}$)re");
        std::ifstream in(journalPath_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (withWords || !line.starts_with(R"({"event":"verification")"))
                lines.push_back(std::regex_replace(line, time, R"("time":"T"})"));
        return lines;
    }

    quillmoor::localsite::Journal journal_;
    std::unique_ptr<quillmoor::localsite::SiteServer> server_;
    std::string journalPath_;
    std::string origin_;
};

} // namespace localsite_test
