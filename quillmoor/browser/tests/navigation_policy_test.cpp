/*
 * Puts one table of addresses to mayNavigate and compares each verdict. A row gives the target,
 * who asked for it, whether the main page or a frame would move, and the address shown at the
 * time. Rows are judged one by one and share only the two current addresses, so they can be added
 * or reordered freely.
 */
#include "navigation_policy.h"

#include <gtest/gtest.h>

namespace quillmoor::browser {
namespace {

TEST(NavigationPolicy, PagesLeadOnlyToTheWeb) {
    const QUrl web(QStringLiteral("http://127.0.0.1/page"));
    const QUrl ours(QStringLiteral("qrc:/about/index.html"));
    using S = NavigationSource;
    struct Case {
        const char* target;
        S source;
        bool mainFrame;
        // A reference, so web and ours have to outlive the table.
        const QUrl& current;
        bool allowed;
    };
    // Scheme alone does not decide a page's request. Addresses starting with data: or blob: pass
    // in a frame but not as the main page, and qrc: passes only when the current page is itself a
    // qrc: one. An empty address is refused even to the user.
    const Case cases[] = {
        {"http://example.test/a", S::Page, true, web, true},
        {"https://example.test/a", S::Page, true, web, true},
        {"HTTPS://example.test/a", S::Page, true, web, true},
        {"about:blank", S::Page, true, web, true},
        {"about:srcdoc", S::Page, false, web, true},
        {"file:///etc/passwd", S::Page, true, web, false},
        {"file:///etc/passwd", S::Page, false, web, false},
        {"mailto:someone@example.test", S::Page, true, web, false},
        {"ftp://example.test/", S::Page, true, web, false},
        {"chrome://settings", S::Page, true, web, false},
        {"view-source:http://example.test/", S::Page, true, web, false},
        {"tel:123", S::Page, false, web, false},
        {"data:text/html,<p>x", S::Page, true, web, false},
        {"data:text/html,<p>x", S::Page, false, web, true},
        {"blob:http://127.0.0.1/0a1b", S::Page, false, web, true},
        {"blob:http://127.0.0.1/0a1b", S::Page, true, web, false},
        {"qrc:/about/other.html", S::Page, true, web, false},
        {"qrc:/about/other.html", S::Page, true, ours, true},
        {"http://example.test/a", S::Page, true, ours, true},
        // What the user (or our own code) asks for is not second-guessed.
        {"file:///tmp/page.html", S::User, true, web, true},
        {"qrc:/about/index.html", S::User, true, web, true},
        {"https://example.test/", S::User, true, web, true},
        {"", S::User, true, web, false},
        {"", S::Page, true, web, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.source == S::User ? " by the user" : " by a page") +
                     (c.mainFrame ? " in the page" : " in a frame"));
        EXPECT_EQ(mayNavigate(QUrl(QString::fromUtf8(c.target)), c.source, c.mainFrame, c.current),
                  c.allowed);
    }
}

} // namespace
} // namespace quillmoor::browser
