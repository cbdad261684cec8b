#pragma once

#include "page_reader.h"
#include "site_fixture.h"

#include <regex>
#include <string>
#include <string_view>

namespace localsite_test {

// One answer as a client gets it, a redirect not followed.
struct Reply {
    int status = 0; // 0: no answer
    std::string location;
    std::string setCookie;
    std::string html;
};

inline bool contains(const std::string& html, std::string_view text) {
    return html.find(text) != std::string::npos;
}

inline std::string firstMatch(const std::string& html, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(html, match, std::regex(pattern)) ? match[1].str() : std::string{};
}

// A select's option value by its visible text.
inline std::string optionValue(const std::string& html, const std::string& text) {
    return firstMatch(html, "<option value=\"([^\"]*)\"[^>]*>" + markupOf(text) + "</option>");
}

// Walks posting pages whose forms are answered by a 303 to the next page,
// as a browser does: the address it is at, and the cookie the site set.
class SessionWalk : public LocalSite {
protected:
    Reply exchange(const std::string& method, const std::string& path,
                   const std::string& body = {}) const {
        httplib::Headers headers;
        if (!cookie_.empty())
            headers.emplace("Cookie", cookie_);
        auto c = client();
        auto result = method == "POST"
                          ? c.Post(path, headers, body, "application/x-www-form-urlencoded")
                          : c.Get(path, headers);
        if (!result)
            return {};
        return {result->status, result->get_header_value("Location"),
                result->get_header_value("Set-Cookie"), result->body};
    }

    // Follows a 303 to its page, keeping the cookie it set.
    Reply follow303(const Reply& reply) {
        EXPECT_EQ(reply.status, 303) << at_ << "\n" << reply.html;
        if (reply.status != 303)
            return reply;
        if (!reply.setCookie.empty())
            cookie_ = reply.setCookie.substr(0, reply.setCookie.find(';'));
        at_ = pathOf(reply.location);
        Reply page = exchange("GET", at_);
        EXPECT_EQ(page.status, 200) << at_;
        return page;
    }

    // Posts the page's form back to its address; a 303 is followed.
    Reply press(const Typed& fields) {
        const Reply reply = exchange("POST", at_, encodeForm(fields));
        return reply.status == 303 ? follow303(reply) : reply;
    }

    std::string at_;
    std::string cookie_;
};

} // namespace localsite_test
