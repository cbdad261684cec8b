/*
 * Drives a real pane against a local test server to check that logins persist in the profile
 * folders, that accounts stay apart and that an account switch replaces the page. WatchedPane owns
 * the pane and logs the address of each completed frame, which load() waits on and the switching
 * test compares. The fixture gives each test its own temporary folder and server. Panes are locals
 * of the test bodies, so they are gone before TearDown removes the folder. Where a test looks at
 * the disk or reopens a folder, the earlier pane is closed first by an inner block.
 */
#include "browser_profiles.h"
#include "pane_test_pages.h"
#include "quillmoor_web_page.h"
#include "test_server.h"
#include "web_browser_pane.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Readable failure messages: defined beside the pane's other tests.
void PrintTo(const QString& text, std::ostream* out);

namespace quillmoor::browser {
namespace {

using testing::kPlain;
using testing::kQuietMs;
using testing::kWaitMs;
using testing::TestServer;

// Hidden and system entries are included so that a stray dotfile also fails a comparison. The set
// makes the listing order irrelevant.
std::set<QString> entriesOf(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System);
    return {names.begin(), names.end()};
}

// A pane and the frames it completed, in order.
struct WatchedPane {
    // The completion handler captures this, so a WatchedPane has to stay where it was built.
    explicit WatchedPane(std::unique_ptr<BrowserProfiles> profiles)
        : pane(nullptr, std::move(profiles)) {
        pane.resize(320, 240);
        pane.show();
        // The frame is recorded before onStep runs, so a step that stops or switches the page
        // still leaves its own frame in the list.
        pane.setCompletionHandler([this] {
            frames.push_back(pane.completingFrame());
            if (onStep)
                onStep();
        });
    }

    // Loads the address and waits until it has completed.
    bool load(const QUrl& address) {
        // Counting first keeps a completion of an earlier load of the same address from ending the
        // wait at once. The address must also be the newest entry, so completions of inner frames
        // do not end it either.
        const std::size_t before = frames.size();
        const QString top = address.toString(QUrl::FullyEncoded);
        pane.navigate(address.toString().toStdString());
        return QTest::qWaitFor([&] { return frames.size() > before && frames.back() == top; },
                               kWaitMs);
    }

    // runJavaScript answers through a callback, so the event loop runs until it comes. The
    // separate flag is needed because an invalid QVariant is a proper answer, for example from a
    // script that yields undefined.
    QVariant inPage(const QString& script) {
        QVariant result;
        bool done = false;
        pane.page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method has to return one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << script.toStdString();
        return result;
    }

    QString cookies() { return inPage(QStringLiteral("document.cookie")).toString(); }

    WebBrowserPane pane;
    std::vector<QString> frames;
    std::function<void()> onStep;
};

class BrowserProfilePaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        server.page("/plain", kPlain);
    }
    // The browser still writes a while after a profile has gone.
    void TearDown() override {
        EXPECT_TRUE(QTest::qWaitFor([&] { return folder.remove(); }, kWaitMs));
    }

    ProfileFolders folders() const { return {folder.filePath("data"), folder.filePath("cache")}; }
    // Each call builds a new object on the same two folders, so two panes made this way have only
    // the files on disk in common.
    std::unique_ptr<BrowserProfiles> persistent() const {
        return std::make_unique<BrowserProfiles>(folders());
    }

    QTemporaryDir folder;
    TestServer server;
};

TEST_F(BrowserProfilePaneTest, ALoginSurvivesANewPaneOnTheSameFolder) {
    {
        // The inner block destroys this pane before the second one opens the folder, so what the
        // second finds must have been read back from disk.
        WatchedPane first(persistent());
        ASSERT_TRUE(first.load(server.url("/plain")));
        // A session cookie, as many logins are: kept only when forced.
        first.inPage("document.cookie = 'login=ann; path=/'; localStorage.setItem('seen', 'yes')");
        EXPECT_EQ(first.cookies(), "login=ann");
    }
    WatchedPane second(persistent());
    ASSERT_TRUE(second.load(server.url("/plain")));
    EXPECT_EQ(second.cookies(), "login=ann");
    EXPECT_EQ(second.inPage("localStorage.getItem('seen')").toString(), "yes");
    // Everything went to the folders given.
    EXPECT_EQ(entriesOf(folder.path()), (std::set<QString>{"cache", "data"}));
    // No account was chosen, so only the user's own storage exists and no accounts folder has been
    // made.
    EXPECT_EQ(entriesOf(folder.filePath("data")), (std::set<QString>{"user"}));
}

TEST_F(BrowserProfilePaneTest, AccountsDoNotSeeEachOthersCookies) {
    struct Case {
        const char* name;
        bool persistent;
    };
    for (const Case& c : {Case{"kept", true}, Case{"off the record", false}}) {
        SCOPED_TRACE(c.name);
        // A null pointer instead of profiles gives the pane that keeps nothing on disk; accounts
        // must be separate there too.
        WatchedPane watched(c.persistent ? persistent() : nullptr);
        const std::vector<std::string> accounts = {"", "ann", "bob"};
        // First round: each account must start without cookies, although the one before it has
        // just set "who" for the same site.
        for (const std::string& account : accounts) {
            watched.pane.useAccount(account);
            ASSERT_TRUE(watched.load(server.url("/plain")));
            EXPECT_EQ(watched.cookies(), "");
            watched.inPage(QStringLiteral("document.cookie = 'who=%1; path=/'")
                               .arg(QString::fromStdString(account)));
        }
        // Second round: each account must find its own value again, "who=" for the empty name and
        // "who=ann" for ann. In the case off the record this means the pane holds on to an
        // account's cookies while another is in use.
        for (const std::string& account : accounts) {
            SCOPED_TRACE(account);
            watched.pane.useAccount(account);
            ASSERT_TRUE(watched.load(server.url("/plain")));
            EXPECT_EQ(watched.cookies(),
                      QStringLiteral("who=%1").arg(QString::fromStdString(account)));
        }
    }
}

TEST_F(BrowserProfilePaneTest, TheAccountInUseKeepsItsPage) {
    WatchedPane watched(persistent());
    const QuillmoorWebPage* own = watched.pane.page();
    // The empty name is the account a pane starts with, so choosing it here must not replace the
    // page.
    watched.pane.useAccount("");
    EXPECT_EQ(watched.pane.page(), own);
    watched.pane.useAccount("ann");
    const QuillmoorWebPage* ann = watched.pane.page();
    EXPECT_NE(ann, own);
    ASSERT_TRUE(watched.load(server.url("/plain")));
    // Choosing ann again must neither build a new page nor lose the address already loaded.
    watched.pane.useAccount("ann");
    EXPECT_EQ(watched.pane.page(), ann);
    EXPECT_EQ(watched.pane.currentUrl(), server.url("/plain"));
}

TEST_F(BrowserProfilePaneTest, SwitchingDropsTheCompletionsOfThePageLeft) {
    server.page("/frame-slow", kPlain, 800);
    server.page("/frame-1", kPlain);
    server.page("/slow", "<!DOCTYPE html><iframe src=\"/frame-slow\"></iframe>");
    server.page("/framed", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>"
                           "<iframe src=\"/frame-slow\"></iframe>");
    // Where the switch comes: while a page loads, or from the step of a
    // page's first frame while the rest of the page's completions wait.
    struct Case {
        const char* when;
        const char* page;
        std::vector<QString> steps; // before the switch
    };
    const Case cases[] = {
        {"while loading", "/slow", {}},
        {"inside a step", "/framed", {server.url("/frame-1").toString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        WatchedPane watched(persistent());
        // A QPointer turns null when its object is deleted, which is how the check below sees that
        // the page left was really destroyed.
        QPointer<QuillmoorWebPage> left = watched.pane.page();
        bool switched = false;
        auto switchAccount = [&] {
            watched.pane.useAccount("ann");
            switched = true;
        };
        if (c.steps.empty()) {
            watched.onStep = [] { ADD_FAILURE() << "a step ran before the switch"; };
        } else {
            // The step waits in a nested event loop, long enough for the slow frame and the top
            // page to complete. Those completions have to queue behind the running step, and the
            // switch must then drop them.
            watched.onStep = [&] {
                watched.onStep = nullptr;
                QTest::qWait(800 + kQuietMs);
                switchAccount();
            };
        }
        watched.pane.navigate(server.url(c.page).toString().toStdString());
        if (c.steps.empty()) {
            // Once the server has been asked for the slow frame, the page is certainly in the
            // middle of loading, as its answer takes 800 ms.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !server.requestsFor("/frame-slow").isEmpty(); }, kWaitMs));
            switchAccount();
            watched.onStep = nullptr;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return switched; }, kWaitMs));
        // Past the slow frame's arrival: the page left runs no further step.
        QTest::qWait(800 + kQuietMs);
        // Exactly the steps from before the switch: none while loading, only frame-1 inside a
        // step.
        EXPECT_EQ(watched.frames, c.steps);
        EXPECT_NE(watched.pane.page(), left.data());
        EXPECT_TRUE(left.isNull());
        // The next navigation completes as usual, on the new page.
        ASSERT_TRUE(watched.load(server.url("/plain")));
        EXPECT_EQ(watched.frames.size(), c.steps.size() + 1);
        ASSERT_TRUE(watched.load(server.url("/framed")));
        // The framed page adds three completions, its two frames and itself. In the second case
        // that is 1 + 1 + 3 = 5.
        EXPECT_EQ(watched.frames.size(), c.steps.size() + 4);
    }
}

TEST_F(BrowserProfilePaneTest, AccountNamesStayInsideTheProfileFolder) {
    // Names that would climb out of the folder, split into subfolders, look already escaped or
    // exceed a usual file name limit of 255. The last one needs its explicit length, or it would
    // end at the NUL and become "a".
    const std::vector<std::string> accounts = {
        "../x",
        "a/b",
        "..",
        ".",
        "/abs",
        "a\\b",
        "~",
        "%2e%2e",
        "Zo\xc3\xab",
        std::string(300, '.'),
        std::string("a\0b", 3),
    };
    // Used only to ask where each account's storage should be; the pane works with its own object
    // on the same folders.
    const BrowserProfiles where(folders());
    const QString accountsFolder = QDir(folders().storage).filePath("accounts");
    std::set<QString> expected;
    {
        WatchedPane watched(persistent());
        for (const std::string& account : accounts) {
            SCOPED_TRACE(account);
            watched.pane.useAccount(account);
            ASSERT_TRUE(watched.load(server.url("/plain")));
            watched.inPage("document.cookie = 'login=yes; path=/'");
            const QFileInfo storage(where.storageFolder(account));
            // absolutePath() is the parent, so this requires each account's folder to lie directly
            // in the accounts folder, not deeper or outside.
            EXPECT_EQ(storage.absolutePath(), accountsFolder);
            expected.insert(storage.fileName());
        }
    }
    // The profiles have gone and written what they keep.
    EXPECT_EQ(expected.size(), accounts.size());
    EXPECT_EQ(entriesOf(folder.path()), (std::set<QString>{"cache", "data"}));
    // The user folder is allowed because a new pane starts on the user's own account before the
    // first switch.
    for (const QString& name : entriesOf(folders().storage))
        EXPECT_TRUE(name == "accounts" || name == "user") << name.toStdString();
    // Equality works both ways: no account lacks its folder, and nothing unexpected was written
    // beside them.
    EXPECT_EQ(entriesOf(accountsFolder), expected);
}

} // namespace
} // namespace quillmoor::browser
