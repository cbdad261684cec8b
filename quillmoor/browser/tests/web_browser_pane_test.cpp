/*
 * Drives a real WebBrowserPane against a local TestServer and checks which document completions
 * run a step, what the element snapshots hold and which actions reach the page. The fixture's
 * completion handler stores each completion's address and snapshot in `seen`, then calls `onStep`
 * with its number, and the steps act on the page through the snapshot's elements. A test registers
 * its pages and sets `onStep` before it opens an address, since the handler runs while the test
 * waits in the event loop. Results are read from three sides: the recorded completions, the
 * requests the server kept, and script run in the page. The tests at the end build their own pane,
 * because they need a different listener, a parent window or a message handler.
 */
#include "icu_case_mapping.h"
#include "page_operations.h"
#include "pane_test_pages.h"
#include "posting_state.h"
#include "quillmoor_web_page.h"
#include "test_server.h"
#include "untrusted_certificate.h"
#include "url_catcher.h"
#include "web_browser_pane.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Readable failure messages for addresses.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Stays in the global namespace, as QUrl does: GoogleTest finds PrintTo through the namespace of
// the argument's type, so an overload inside quillmoor::browser would not be picked up.
void PrintTo(const QUrl& address, std::ostream* out) {
    *out << '<' << address.toString().toStdString() << '>';
}

namespace quillmoor::browser {
namespace {

using testing::kPlain;
using testing::kQuietMs;
using testing::kWaitMs;
using testing::TestServer;

const QByteArray kFrameOne = "<!DOCTYPE html><p>frame one</p>";
const QByteArray kFrameSlow = "<!DOCTYPE html><p>slow frame</p>";

// What the completion handler saw, one entry per call.
struct Seen {
    // Compared as text with the fixture's url(), which is percent-encoded, so the two spellings
    // have to agree.
    QString frame;
    // Shared, so a test can still read the snapshot after the step has returned and the pane has
    // moved on to another page.
    std::shared_ptr<Document> document;
};

// Keeps document order and duplicates, so comparing the whole list also catches an element that is
// missing, extra or out of place.
std::vector<std::string> tagsOf(Document& document) {
    std::vector<std::string> tags;
    for (int position = 0; position < document.length(); ++position)
        tags.push_back(document.item(position)->tagName());
    return tags;
}

// The comparison is case-sensitive: "A" finds an HTML link but not the "a" inside an svg. Gives
// null when nothing matches, and the steps that click the result at once rely on their page
// holding such an element.
Element* firstWithTag(Document& document, const std::string& tag) {
    for (int position = 0; position < document.length(); ++position)
        if (document.item(position)->tagName() == tag)
            return document.item(position);
    return nullptr;
}

class WebBrowserPaneTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the routes, the pane and the records start
    // fresh. Inside a test with several cases nothing is reset: the case loop has to clear `seen`
    // itself, and the server's requests go on adding up.
    void SetUp() override {
        server.page("/plain", kPlain);
        server.page("/frame-1", kFrameOne);
        server.page("/frame-slow", kFrameSlow, 150);
        pane.resize(640, 480);
        pane.show();
        pane.setCompletionHandler([this] {
            // The entry goes in before the step runs, so steps count from 1: the first completion
            // makes the size 1 and calls onStep(1), and seen.at(0) can already be read from inside
            // that step.
            seen.push_back({pane.completingFrame(), pane.document()});
            if (onStep)
                onStep(seen.size());
        });
    }

    // Only starts the navigation; the page arrives while the caller waits in the event loop. It
    // may be called from inside a step as well, which is how several tests leave a page.
    void open(const QString& path) { pane.navigate(server.url(path).toString().toStdString()); }

    // Counts from the last time `seen` was cleared and is satisfied by more than `count`, so it
    // cannot show that a completion is absent. The event loop runs during the wait, and with it
    // the handler and its steps.
    bool waitForCompletions(std::size_t count, int ms = kWaitMs) {
        return QTest::qWaitFor([&] { return seen.size() >= count; }, ms);
    }

    // Waits for `count` completions, then makes sure no more follow.
    void expectCompletions(std::size_t count) {
        // A failed ASSERT returns from this helper only, and the calling test goes on. That is why
        // the tests read entries with seen.at(), which throws on a missing entry instead of
        // reading past the end.
        ASSERT_TRUE(waitForCompletions(count)) << "completions seen: " << seen.size();
        // That nothing more comes can only be seen by letting time pass: without this wait an
        // extra completion would arrive after the count was checked.
        QTest::qWait(kQuietMs);
        EXPECT_EQ(seen.size(), count);
    }

    // The addresses in the order the steps ran, so one comparison checks the number, the order and
    // the addresses together.
    std::vector<QString> frames() const {
        std::vector<QString> addresses;
        for (const Seen& s : seen)
            addresses.push_back(s.frame);
        return addresses;
    }

    // Runs `script` in the page's own world and gives its result.
    QVariant inPage(const QString& script) {
        // The script's result comes back through a callback, so the event loop has to run until it
        // is there; completions may run steps in the meantime.
        QVariant result;
        bool done = false;
        pane.page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // When no answer comes, the failure is reported with the script's text and the caller gets
        // an invalid QVariant.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << script.toStdString();
        return result;
    }

    // As the page spells it: percent-encoded.
    QString url(const QString& path) const { return server.url(path).toString(QUrl::FullyEncoded); }

    // The order of the members matters: they are built from top to bottom and destroyed from
    // bottom to top. So the server is there before the pane and outlives it, and the spy on
    // completions can take its page from a finished pane.
    TestServer server;
    WebBrowserPane pane;
    // Completions the page has announced, whether or not a step ran for them.
    QSignalSpy announced{pane.page(), &QuillmoorWebPage::documentCompleted};
    // Clearing it also restarts the step numbers, since these are taken from its size.
    std::vector<Seen> seen;
    // Called with the number of the completion just stored, starting at 1; left empty, completions
    // are only recorded. Most steps act on number 1 only, because the pages their actions lead to
    // complete too and would run the same code again.
    std::function<void(std::size_t)> onStep;
};

TEST_F(WebBrowserPaneTest, EveryFrameDocumentCompletesOnceAndThePageLast) {
    // /frame-slow is answered after 150 ms and /frame-1 at once, which fixes the order of the two
    // frames and lets the list be compared as a whole.
    server.page("/framed", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>"
                           "<iframe src=\"/frame-slow\"></iframe>");
    server.page("/outer", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>");
    // Three levels deep: /nested holds /outer, which holds /frame-1. They complete from the inside
    // out, so the page that was opened is the last entry.
    server.page("/nested", "<!DOCTYPE html><iframe src=\"/outer\"></iframe>");
    server.page("/blank-frames", "<!DOCTYPE html><iframe src=\"about:blank\"></iframe>"
                                 "<iframe></iframe><p>only blank frames</p>");
    // Made blank by script: while the page loads, after it, and a frame moved
    // to about:blank once the page is in.
    server.page("/script-blank-frames",
                "<!DOCTYPE html><body><iframe id=\"f\" src=\"/frame-1\"></iframe><script>"
                "const blank = () => document.body.appendChild(document.createElement('iframe'));"
                "blank(); addEventListener('load', () => setTimeout(() => {"
                "  blank(); document.getElementById('f').src = 'about:blank'; }, 0));</script>");
    struct Case {
        QString page;
        std::vector<QString> frames;
    };
    // One address for each document that runs a step, in order. Blank frames appear in no list:
    // /script-blank-frames makes two of them and moves a third frame to about:blank, yet only
    // /frame-1 and the page itself are expected.
    const std::vector<Case> cases = {
        {"/plain", {url("/plain")}},
        {"/framed", {url("/frame-1"), url("/frame-slow"), url("/framed")}},
        {"/nested", {url("/frame-1"), url("/outer"), url("/nested")}},
        {"/blank-frames", {url("/blank-frames")}},
        {"/script-blank-frames", {url("/frame-1"), url("/script-blank-frames")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        // One pane serves all cases, so the completions of the case before have to go or they
        // would count towards this one.
        seen.clear();
        open(c.page);
        expectCompletions(c.frames.size());
        EXPECT_EQ(frames(), c.frames);
    }
}

TEST_F(WebBrowserPaneTest, ABlankFrameCompletesBeforeItsPageHasArrived) {
    // Why blank frames run no step: a blank document completes the moment
    // its frame is inserted, before the rest of the page has come. Here the
    // link comes 500 ms after the frames; a step run when a blank frame
    // completed would have found no link to follow, and the page's own
    // completion would then have run the next step on this same page.
    TestServer::Answer twoParts;
    // Three kinds of blank frame: without src, with about:blank, and made by script. Each one's
    // load handler notes how many links the page has at that moment, so three zeros mean that all
    // three completed before the link arrived.
    twoParts.body = "<!DOCTYPE html><body><script>const linksThen = [];"
                    "const count = () => linksThen.push(document.links.length);</script>"
                    "<iframe onload=\"count()\"></iframe>"
                    "<iframe src=\"about:blank\" onload=\"count()\"></iframe><script>"
                    "const made = document.createElement('iframe'); made.onload = count;"
                    "document.body.appendChild(made);</script><p>the first part</p>";
    twoParts.later = "<a href=\"/plain\">the link</a>";
    twoParts.laterMs = 500;
    // answer() takes the Answer by value, so both parts have to be filled in before this call; a
    // later change to `twoParts` would not reach the server.
    server.answer("/two-parts", twoParts);
    open("/two-parts");
    expectCompletions(1);
    EXPECT_EQ(frames(), (std::vector<QString>{url("/two-parts")}));
    // The one step ran on the whole page.
    Element* link = firstWithTag(*seen.at(0).document, "A");
    // Stops here when the link is missing: the next line would otherwise call href() through a
    // null pointer.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->href(), url("/plain").toStdString());
    // Each blank frame had completed while the link was still on its way.
    EXPECT_EQ(inPage(QStringLiteral("linksThen")).toList(), (QVariantList{0, 0, 0}));
}

TEST_F(WebBrowserPaneTest, AFrameLoadedLaterCompletesOnItsOwn) {
    // The frame is moved from a timer 50 ms after the load event, so the page's own completion
    // comes first. The third entry is /plain as a frame's document; the pane itself never
    // navigates there.
    server.page("/reframe", "<!DOCTYPE html><iframe id=\"f\" src=\"/frame-1\"></iframe><script>"
                            "addEventListener('load', () => setTimeout(() => {"
                            "document.getElementById('f').src = '/plain'; }, 50));</script>");
    open("/reframe");
    expectCompletions(3);
    EXPECT_EQ(frames(), (std::vector<QString>{url("/frame-1"), url("/reframe"), url("/plain")}));
}

TEST_F(WebBrowserPaneTest, WhatAHeldStepDoesReachesThePageOnlyOnceReleased) {
    server.page("/next", "<!DOCTYPE html><title>next</title>");
    std::function<void()> release;
    // Only the first step holds anything. The second completion is that of /next, which shows that
    // the release worked.
    onStep = [&](std::size_t count) {
        if (count == 1) {
            // The hold has to be taken before navigate is called, or the navigation would go out
            // at once. The call that ends the hold is kept outside the step, so the test decides
            // when it happens.
            release = pane.holdActions();
            pane.navigate(url("/next").toStdString());
        }
    };
    open("/plain");
    ASSERT_TRUE(waitForCompletions(1));
    // Gives a navigation that was not held back the time to reach the server before its absence is
    // checked.
    QTest::qWait(kQuietMs);
    EXPECT_EQ(seen.size(), 1u);
    // Judged by what the server received, which shows that the navigation did not even begin, and
    // not merely that its page had not completed yet.
    EXPECT_TRUE(server.requestsFor("/next").isEmpty());
    release();
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(server.requestsFor("/next").size(), 1);
    release(); // once is all it does
    expectCompletions(2);
}

TEST_F(WebBrowserPaneTest, TheSnapshotCarriesEveryElementInDocumentOrder) {
    // Brings together cases that are easily misread: an entity in a link, a non-ASCII path, an
    // anchor without href, a select whose second option is chosen, a numeric li value, and an svg
    // with a link of its own.
    server.page("/contents",
                "<!DOCTYPE html><html><head><title>Contents</title></head><body>"
                "<a id=\"l1\" name=\"first\" href=\"/next?x=1&amp;y=2\">B&amp;B <b>bold</b></a>"
                "<a href=\"/caf\xc3\xa9\">caf\xc3\xa9 &lt;</a><a>no link</a>"
                "<form name=\"f\" action=\"/post\"><input name=\"PostingTitle\" value=\"old\">"
                "<textarea name=\"PostingBody\">body text</textarea><select name=\"s\">"
                "<option value=\"v1\">one</option><option value=\"v2\" selected>two</option>"
                "</select></form><div id=\"d\" name=\"dn\">text</div><ol><li value=\"3\">c</li>"
                "</ol><svg><a href=\"/svg\"><text>s</text></a></svg></body></html>");
    open("/contents");
    expectCompletions(1);
    // This reference is good for as long as the entry in `seen` holds the snapshot, so `seen` must
    // not be cleared while it is in use.
    Document& document = *seen.at(0).document;

    struct Expected {
        std::string tag, name, id, value, href, inner;
    };
    // Tags of HTML elements are upper case and those inside the svg keep their lower case. Links
    // are absolute and percent-encoded, a select has the value of its chosen option (v2), and the
    // li value comes as the text "3". Only links carry inner markup: the DIV's is empty although
    // it contains text.
    const std::vector<Expected> expected = {
        {"HTML", "", "", "", "", ""},
        {"HEAD", "", "", "", "", ""},
        {"TITLE", "", "", "", "", ""},
        {"BODY", "", "", "", "", ""},
        {"A", "first", "l1", "", url("/next?x=1&y=2").toStdString(), "B&amp;B <b>bold</b>"},
        {"B", "", "", "", "", ""},
        {"A", "", "", "", url("/caf%C3%A9").toStdString(), "caf\xc3\xa9 &lt;"},
        {"A", "", "", "", "", "no link"},
        {"FORM", "f", "", "", "", ""},
        {"INPUT", "PostingTitle", "", "old", "", ""},
        {"TEXTAREA", "PostingBody", "", "body text", "", ""},
        {"SELECT", "s", "", "v2", "", ""},
        {"OPTION", "", "", "v1", "", ""},
        {"OPTION", "", "", "v2", "", ""},
        {"DIV", "dn", "d", "", "", ""},
        {"OL", "", "", "", "", ""},
        {"LI", "", "", "3", "", ""},
        {"svg", "", "", "", "", ""},
        {"a", "", "", "", url("/svg").toStdString(), "<text>s</text>"},
        {"text", "", "", "", "", ""},
    };
    // Has to stop the test on a mismatch, since the loop below uses one index for both the table
    // and the snapshot.
    ASSERT_EQ(document.length(), static_cast<int>(expected.size()));
    for (std::size_t position = 0; position < expected.size(); ++position) {
        SCOPED_TRACE("position " + std::to_string(position));
        Element& element = *document.item(static_cast<int>(position));
        EXPECT_EQ(element.tagName(), expected[position].tag);
        EXPECT_EQ(element.name(), expected[position].name);
        EXPECT_EQ(element.value(), expected[position].value);
        EXPECT_EQ(element.href(), expected[position].href);
        EXPECT_EQ(element.innerHTML(), expected[position].inner);
    }
    // Ids count in the lookup even where names do not.
    ASSERT_EQ(document.namedItems("d").size(), 1u);
    // Position 14 is the DIV row of the table above, counted from HTML at 0; an element added
    // earlier in the markup moves it.
    EXPECT_EQ(document.namedItems("d").front(), document.item(14));
    // The div has name="dn", and element.name() reports it, but the lookup ignores the name
    // attribute on a div.
    EXPECT_TRUE(document.namedItems("dn").empty());
}

TEST_F(WebBrowserPaneTest, NamedLookupGivesWhatThePageItselfGives) {
    // Mixes elements whose name counts in the lookup with others whose name does not, such as div,
    // span and p. It also has a name shared by two controls and another element's id, and one
    // element whose name and id are the same.
    server.page("/named",
                "<!DOCTYPE html><div id=\"box\"></div><div name=\"divname\"></div>"
                "<input name=\"field\"><textarea name=\"field\"></textarea>"
                "<input name=\"same\" id=\"same\"><span id=\"field\" name=\"spanname\"></span>"
                "<input name=\"Mixed\"><p name=\"box\"></p><img name=\"picture\">"
                "<form name=\"posting\"></form><meta name=\"description\">"
                "<button name=\"go\"></button><label name=\"go\"></label>"
                "<svg><a name=\"drawing\"></a></svg><select name=\"choice\" id=\"other\">"
                "<option>1</option><option>2</option></select><object name=\"thing\"></object>"
                "<map name=\"places\"></map><embed name=\"plugin\" type=\"x-unknown/none\">");
    open("/named");
    expectCompletions(1);
    Document& document = *seen.at(0).document;

    // Includes a name in two spellings of case, an id on an element with another name, and one
    // that no element carries. The names are pasted into the script between single quotes, so none
    // may contain a quote or a backslash.
    const QStringList names = {"box",    "divname", "field",   "same",    "spanname",
                               "Mixed",  "mixed",   "picture", "posting", "description",
                               "go",     "drawing", "choice",  "other",   "thing",
                               "places", "plugin",  "absent",  ""};
    // Positions in document.all of what the page's own lookup gives.
    const QVariantList theirs =
        inPage(
            QStringLiteral("(names => names.map(n => {"
                           "  const found = document.all.namedItem(n);"
                           "  const list = found === null ? [] :"
                           "    found instanceof HTMLCollection ? Array.from(found) : [found];"
                           "  return list.map(e => Array.prototype.indexOf.call(document.all, e));"
                           "}))(%1)")
                .arg(QStringLiteral("['") + names.join(QStringLiteral("','")) +
                     QStringLiteral("']")))
            .toList();
    // Guards the shared index of the loop, and also catches a script that failed, whose result
    // would be an empty list.
    ASSERT_EQ(theirs.size(), names.size());
    for (qsizetype n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n].toStdString());
        std::vector<int> expected;
        for (const QVariant& position : theirs[n].toList())
            expected.push_back(position.toInt());
        std::vector<int> ours;
        // Elements are matched by pointer to get their positions, and the order of the lookup's
        // result is kept, so a wrong order fails too. "field" gives 5, 6 and 8: HTML, HEAD and
        // BODY take 0 to 2, the two divs 3 and 4, then come the input and the textarea, "same" at
        // 7, and the span with that id.
        for (Element* element : document.namedItems(names[n].toStdString()))
            for (int position = 0; position < document.length(); ++position)
                if (document.item(position) == element)
                    ours.push_back(position);
        EXPECT_EQ(ours, expected);
    }
    // The shared name really is shared, and the div's name really is ignored.
    EXPECT_EQ(document.namedItems("field").size(), 3u);
    EXPECT_TRUE(document.namedItems("divname").empty());
}

TEST_F(WebBrowserPaneTest, SetValuesAndAClickSubmitTheForm) {
    // The change listener copies the title into the hidden field, so the posted form tells whether
    // setting a value also raised the change event that page scripts listen for.
    server.page("/form", "<!DOCTYPE html><form method=\"post\" action=\"/submitted\">"
                         "<input name=\"PostingTitle\"><textarea name=\"PostingBody\"></textarea>"
                         "<input type=\"hidden\" name=\"mirror\">"
                         "<input type=\"submit\" name=\"go\" value=\"Continue\"></form><script>"
                         "const f = document.forms[0];"
                         "f.PostingTitle.addEventListener('change', e => {"
                         "  f.mirror.value = 'changed:' + e.target.value; });</script>");
    server.page("/submitted", "<!DOCTYPE html><title>done</title>");
    // Made of characters that break careless quoting: an ampersand, double quotes, a closing
    // script tag, a two-byte letter and a four-byte character that takes two units in a QString.
    const std::string title = "Bed & Breakfast \"quoted\" </script> caf\xc3\xa9 \xf0\x9d\x84\x9e";
    onStep = [&](std::size_t step) {
        // The second completion is /submitted, which has none of these fields.
        if (step != 1)
            return;
        Document& document = *pane.document();
        const auto fields = document.namedItems("PostingTitle");
        ASSERT_EQ(fields.size(), 1u);
        fields[0]->setValue(title);
        // The snapshot gives back the new value at once, so a later line of the same step can read
        // what an earlier one has set.
        EXPECT_EQ(fields[0]->value(), title);
        document.namedItems("PostingBody").at(0)->setValue("line1\nline2");
        // The form is sent through its button, and so the button's own name and value are among
        // the posted fields; the check for "Continue" below rests on that.
        document.namedItems("go").at(0)->click();
    };
    open("/form");
    expectCompletions(2);
    EXPECT_EQ(seen.at(1).frame, url("/submitted"));

    const auto posted = server.requestsFor("/submitted");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].method, "POST");
    QString body = QString::fromUtf8(posted[0].body);
    // A form sends a space as a plus sign, which QUrlQuery leaves as it is. A real plus arrives as
    // %2B and is decoded only later, so this replacement cannot damage it.
    body.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery fields(body);
    EXPECT_EQ(fields.queryItemValue("PostingTitle", QUrl::FullyDecoded).toStdString(), title);
    // Form submission turns each line break into CRLF: the step set "line1\nline2" and the server
    // gets a carriage return as well.
    EXPECT_EQ(fields.queryItemValue("PostingBody", QUrl::FullyDecoded), "line1\r\nline2");
    // Correct only if the change event came after the value was in place, since the listener reads
    // the value from the field.
    EXPECT_EQ(fields.queryItemValue("mirror", QUrl::FullyDecoded).toStdString(),
              "changed:" + title);
    EXPECT_EQ(fields.queryItemValue("go", QUrl::FullyDecoded), "Continue");
}

TEST_F(WebBrowserPaneTest, ActionsOnAnOlderSnapshotOfTheSamePageDoNothing) {
    // The element is still there at the same position: only the generation
    // tells the older snapshot's index from the current one's.
    server.page("/trap-page",
                "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe><a href=\"/trap\">trap</a>");
    server.page("/trap", kPlain);
    // The second pass is the control: the same click through the current snapshot does follow the
    // link, so the silence in the first pass is due to the snapshot's age and not to a link that
    // does not work.
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older snapshot" : "current snapshot");
        seen.clear();
        std::shared_ptr<Document> first;
        onStep = [&](std::size_t step) {
            // Step 1 belongs to /frame-1 and step 2 to the page itself. Both see the same page, so
            // the snapshot kept here is one generation old when step 2 uses it.
            if (step == 1)
                first = pane.document();
            if (step == 2)
                firstWithTag(older ? *first : *pane.document(), "A")->click();
        };
        QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
        // The server keeps its requests across both passes, so the count before the pass is what
        // the result is compared with.
        const qsizetype trapsBefore = server.requestsFor("/trap").size();
        open("/trap-page");
        ASSERT_TRUE(waitForCompletions(2));
        ASSERT_TRUE(batches.wait(kWaitMs));
        // The signal carries two counts, the actions applied and the actions skipped: 0 and 1 for
        // the older snapshot, 1 and 0 for the current one.
        EXPECT_EQ(batches.at(0).at(0).toInt(), older ? 0 : 1);
        EXPECT_EQ(batches.at(0).at(1).toInt(), older ? 1 : 0);
        if (older) {
            QTest::qWait(kQuietMs);
            EXPECT_EQ(seen.size(), 2u);
            EXPECT_EQ(server.requestsFor("/trap").size(), trapsBefore);
        } else {
            ASSERT_TRUE(waitForCompletions(3));
            EXPECT_EQ(seen.at(2).frame, url("/trap"));
        }
        // The lambda refers to `first` and `older`, which end with this pass, so it must not stay
        // installed after it.
        onStep = {};
    }
}

TEST_F(WebBrowserPaneTest, ActionsOnAPageAlreadyLeftDoNothing) {
    server.page("/leave-me", "<!DOCTYPE html><a href=\"/trap\">trap</a>");
    std::shared_ptr<Document> left;
    onStep = [&](std::size_t step) {
        if (step == 1) {
            // Holding the shared pointer keeps the old page's elements usable in step 2, when the
            // pane already shows /plain.
            left = pane.document();
            open("/plain");
        } else if (step == 2) {
            firstWithTag(*left, "A")->click();
        }
    };
    QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
    open("/leave-me");
    expectCompletions(2);
    EXPECT_EQ(seen.at(1).frame, url("/plain"));
    // The batch may have been applied while the line above waited, and QSignalSpy::wait only
    // notices signals that come after it is called. Hence the look at the count first.
    ASSERT_TRUE(batches.count() > 0 || batches.wait(kWaitMs));
    EXPECT_EQ(batches.at(0).at(0).toInt(), 0);
    EXPECT_TRUE(server.requestsFor("/trap").isEmpty());
}

TEST_F(WebBrowserPaneTest, DialogsAreAnsweredWithoutWaiting) {
    // The script writes each answer into an input, so the snapshot carries it as text: a refused
    // confirm gives "false" and a dismissed prompt "null". The last field is filled from a load
    // listener after another alert, which shows that the snapshot is read after the page's own
    // load listeners have run.
    server.page("/dialogs",
                "<!DOCTYPE html><input id=\"c\"><input id=\"p\"><input id=\"a\"><script>"
                "alert('hello');"
                "document.getElementById('c').value = String(confirm('sure?'));"
                "document.getElementById('p').value = String(prompt('name?', 'default'));"
                "addEventListener('load', () => { alert('loaded');"
                "  document.getElementById('a').value = String(confirm('again?')); });"
                "</script>");
    open("/dialogs");
    expectCompletions(1);
    Document& document = *seen.at(0).document;
    EXPECT_EQ(document.namedItems("c").at(0)->value(), "false");
    EXPECT_EQ(document.namedItems("p").at(0)->value(), "null");
    EXPECT_EQ(document.namedItems("a").at(0)->value(), "false");
}

TEST_F(WebBrowserPaneTest, ALoginPromptIsCancelledWithoutWaiting) {
    TestServer::Answer login;
    login.status = 401;
    // Further header lines need their own CRLF, as the Answer struct requires. This one is what
    // makes the browser ask for a name and a password.
    login.headers = "WWW-Authenticate: Basic realm=\"posting\"\r\n";
    login.body = "<!DOCTYPE html><title>login needed</title>";
    server.answer("/private", login);
    open("/private");
    expectCompletions(1);
    const auto asked = server.requestsFor("/private");
    // Only that the page was asked for is checked; how many times the browser asks is left open.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(pane.currentUrl(), server.url("/private"));
}

TEST_F(WebBrowserPaneTest, APageAskingToStayIsLeftAnyway) {
    // The paragraph is 400 pixels high so that the click at (20, 20) lands on the page's content.
    server.page("/stay", "<!DOCTYPE html><p style=\"height:400px\">stay</p><script>"
                         "addEventListener('beforeunload', e => {"
                         "  e.preventDefault(); e.returnValue = 'stay'; });</script>");
    open("/stay");
    expectCompletions(1);
    // The leave question is only asked of a page the user has touched.
    QWidget* surface = pane.view()->focusProxy();
    // Input has to go to the view's focus proxy, the widget that takes the mouse and the keys for
    // the page. Without one there is nothing to click.
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    // The click reaches the page's process with a delay. Leaving before the page counts as touched
    // would skip the question, and the test would pass without having tried anything.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return inPage("navigator.userActivation.hasBeenActive").toBool(); }, kWaitMs));
    open("/plain");
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(seen.at(1).frame, url("/plain"));
}

TEST_F(WebBrowserPaneTest, FailedLoadsStillComplete) {
    TestServer::Answer bare;
    bare.status = 404;
    server.answer("/bare-404", bare);
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // block, and a connection to that port is then refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct Case {
        const char* what;
        QUrl address;
    };
    const std::vector<Case> cases = {
        {"404 with a page", server.url("/missing")},
        {"404 without a body", server.url("/bare-404")},
        {"connection refused", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        pane.navigate(c.address.toString().toStdString());
        expectCompletions(1);
        // The pane goes on reporting the address that was asked for, even where the browser shows
        // an error page of its own instead.
        EXPECT_EQ(pane.currentUrl(), c.address);
    }
}

TEST_F(WebBrowserPaneTest, CompletionsDuringAStepWaitAndRunInOrder) {
    server.page("/staggered", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>"
                              "<iframe src=\"/frame-slow\"></iframe>");
    int depth = 0;
    int deepest = 0;
    onStep = [&](std::size_t step) {
        // Raised on entry and lowered on the way out, so a step started inside another one would
        // bring the depth to 2. A deepest value of 1 means that the steps ran strictly one after
        // the other.
        deepest = std::max(deepest, ++depth);
        // A step that lets the event loop run, as a message box would, until
        // the other documents have completed.
        if (step == 1) {
            // Waits on the page's signal and not on `seen`, which stays at 1 until this step
            // returns: the other two completions have been announced but their steps are still
            // waiting.
            EXPECT_TRUE(QTest::qWaitFor([&] { return announced.size() >= 3; }, kWaitMs));
        }
        --depth;
    };
    open("/staggered");
    expectCompletions(3);
    EXPECT_EQ(frames(),
              (std::vector<QString>{url("/frame-1"), url("/frame-slow"), url("/staggered")}));
    EXPECT_EQ(deepest, 1);
}

TEST_F(WebBrowserPaneTest, ANavigationDropsTheCompletionsStillWaiting) {
    server.page("/staggered", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>"
                              "<iframe src=\"/frame-slow\"></iframe>");
    onStep = [&](std::size_t step) {
        if (step == 1) {
            // Makes sure that the slow frame and the page have both completed and are waiting
            // before the step navigates. Otherwise the test would only cover completions that had
            // not happened yet.
            EXPECT_TRUE(QTest::qWaitFor([&] { return announced.size() >= 3; }, kWaitMs));
            open("/plain");
        }
    };
    open("/staggered");
    expectCompletions(2);
    // The waiting entries for /frame-slow and /staggered are gone; the next step is the one for
    // the new page.
    EXPECT_EQ(frames(), (std::vector<QString>{url("/frame-1"), url("/plain")}));
}

TEST_F(WebBrowserPaneTest, APageStillLoadingWhenLeftIsNotHeardFrom) {
    // The page's own load ends while the next one is on its way: its late
    // completion belongs to a page already left.
    server.page("/slow-top", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>"
                             "<img src=\"/slow-image\"><a href=\"/slow-next\">next</a>");
    TestServer::Answer image;
    // Only the delay matters here: the body may stay empty, because the page's load cannot end
    // before this answer has come.
    image.contentType = "image/gif";
    image.delayMs = 300;
    server.answer("/slow-image", image);
    // Far longer than the image's 300 ms, so the old page's load ends while the new page is still
    // awaited, which is the moment under test.
    server.page("/slow-next", kPlain, 1500);
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    // Both ways of leaving run in step 1, the completion of /frame-1, while the page around it is
    // still waiting for its image.
    const std::vector<Case> cases = {
        {"by our navigation", [&] { open("/slow-next"); }},
        {"by the page's link", [&] { firstWithTag(*pane.document(), "A")->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        seen.clear();
        onStep = [&](std::size_t step) {
            if (step == 1)
                c.leave();
        };
        open("/slow-top");
        expectCompletions(2);
        EXPECT_EQ(frames(), (std::vector<QString>{url("/frame-1"), url("/slow-next")}));
        onStep = {};
    }
}

TEST_F(WebBrowserPaneTest, AStepThatLeavesThePageEndsItsCompletions) {
    // The frame completes before its page, and the frame's step leaves the
    // page: the page's own completion, waiting or still to come, runs no step
    // on the page being left. A form is sent a moment after the click, so the
    // pane hears of that navigation only after the step's batch.
    server.page("/next", kPlain, 300);
    server.page("/by-link",
                "<!DOCTYPE html><a href=\"/next\">next</a><iframe src=\"/frame-1\"></iframe>");
    server.page("/by-form", "<!DOCTYPE html><form method=\"post\" action=\"/next\">"
                            "<input type=\"submit\" name=\"go\"></form>"
                            "<iframe src=\"/frame-1\"></iframe>");
    struct Case {
        QString page;
        std::string clicked;
    };
    // The second member is the tag to click: the link in one page, the submit button in the other.
    const std::vector<Case> cases = {{"/by-link", "A"}, {"/by-form", "INPUT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        seen.clear();
        // Requests from the first case are still in the server's list, so each case counts from
        // its own start.
        const qsizetype sentBefore = server.requestsFor("/next").size();
        onStep = [&](std::size_t step) {
            if (step == 1)
                firstWithTag(*pane.document(), c.clicked)->click();
        };
        open(c.page);
        expectCompletions(2);
        EXPECT_EQ(frames(), (std::vector<QString>{url("/frame-1"), url("/next")}));
        // Exactly one more request: the navigation was neither lost nor sent twice.
        EXPECT_EQ(server.requestsFor("/next").size(), sentBefore + 1);
        onStep = {};
    }
}

TEST_F(WebBrowserPaneTest, AClickThatLeavesNothingKeepsThePageHeard) {
    // Clicks that do not replace the page: later completions of the page
    // still run steps.
    server.page(
        "/stays-heard",
        "<!DOCTYPE html><a id=\"cancelled-link\" href=\"/plain\" onclick=\"return false\">x</a>"
        "<a id=\"mail\" href=\"mailto:someone@example.test\">mail</a>"
        "<form action=\"/plain\" onsubmit=\"return false\">"
        "<input type=\"submit\" id=\"cancelled-form\"></form>"
        "<dialog open><form method=\"dialog\"><button id=\"dialog\">close</button></form>"
        "</dialog><form method=\"post\" action=\"/frame-1\" target=\"sink\">"
        "<input type=\"submit\" id=\"into-frame\"></form>"
        "<iframe name=\"sink\"></iframe><iframe id=\"late\"></iframe>");
    struct Case {
        std::string clicked;
        std::vector<QString> frames;
    };
    // Each list ends with /frame-1, which the test loads itself into the frame "late" after the
    // click, to see whether the page is still heard. The clicked element is named by its id.
    const std::vector<Case> cases = {
        {"cancelled-link", {url("/stays-heard"), url("/frame-1")}},
        {"mail", {url("/stays-heard"), url("/frame-1")}},
        {"cancelled-form", {url("/stays-heard"), url("/frame-1")}},
        {"dialog", {url("/stays-heard"), url("/frame-1")}},
        // The frame's new document completes as well.
        {"into-frame", {url("/stays-heard"), url("/frame-1"), url("/frame-1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        seen.clear();
        onStep = [&](std::size_t step) {
            // Both frames of this page start out blank and run no step, so step 1 is the page's
            // own completion.
            if (step == 1)
                pane.document()->namedItems(c.clicked).at(0)->click();
        };
        QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
        open("/stays-heard");
        ASSERT_TRUE(batches.wait(kWaitMs));
        // The click did reach its element, even in the cases where nothing visible follows from
        // it.
        EXPECT_EQ(batches.at(0).at(0).toInt(), 1);
        // Everything but the last entry has to come from the click alone: 1 completion in the
        // first four cases, 2 where the form posts into the frame. The last entry follows only
        // once the script below has run.
        ASSERT_TRUE(waitForCompletions(c.frames.size() - 1));
        QTest::qWait(kQuietMs);
        EXPECT_EQ(pane.currentUrl(), server.url("/stays-heard"));
        // A page no longer listened to would be just as quiet as one where nothing happened.
        // Loading a frame now tells the two apart.
        inPage(QStringLiteral("document.getElementById('late').src = '/frame-1'"));
        expectCompletions(c.frames.size());
        EXPECT_EQ(frames(), c.frames);
        onStep = {};
    }
}

TEST_F(WebBrowserPaneTest, AMoveWithinThePageLeavesNothing) {
    server.page("/parts", "<!DOCTYPE html><a href=\"#part\">to part</a>"
                          "<iframe id=\"f\"></iframe><p id=\"part\">part</p>");
    onStep = [&](std::size_t step) {
        if (step == 1)
            firstWithTag(*pane.document(), "A")->click();
    };
    QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
    open("/parts");
    ASSERT_TRUE(waitForCompletions(1));
    ASSERT_TRUE(batches.wait(kWaitMs));
    // Moving to a fragment loads no new document and so brings no completion to wait for; the
    // address is the sign that the move has taken place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.currentUrl().fragment() == "part"; }, kWaitMs));
    // A frame loaded after the move still completes.
    inPage(QStringLiteral("document.getElementById('f').src = '/frame-1'"));
    expectCompletions(2);
    EXPECT_EQ(seen.at(1).frame, url("/frame-1"));
}

TEST_F(WebBrowserPaneTest, ANavigationThatShowsNothingNewLeavesThePageHeard) {
    // A 204 answer has no document, so the browser stays on the page it shows.
    TestServer::Answer empty;
    empty.status = 204;
    server.answer("/nothing", empty);
    TestServer::Answer download;
    download.contentType = "application/octet-stream";
    download.headers = "Content-Disposition: attachment; filename=\"data.bin\"\r\n";
    download.body = "0123456789";
    server.answer("/download", download);
    server.page("/stays", "<!DOCTYPE html><a href=\"/nothing\">nothing</a>"
                          "<a href=\"/download\">download</a><iframe id=\"f\"></iframe>");
    struct Case {
        const char* what;
        int link;
        QByteArray path;
    };
    const std::vector<Case> cases = {{"no content", 0, "/nothing"}, {"a download", 1, "/download"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        onStep = [&](std::size_t step) {
            if (step != 1)
                return;
            Document& document = *pane.document();
            int links = 0;
            // `links` is only raised for A elements, because the tag is compared first: with
            // c.link at 0 the first link is clicked, with 1 the second.
            for (int position = 0; position < document.length(); ++position)
                if (document.item(position)->tagName() == "A" && links++ == c.link)
                    document.item(position)->click();
        };
        open("/stays");
        ASSERT_TRUE(waitForCompletions(1));
        // The order of these two waits matters: before the request has gone out, isLoading() may
        // still be false, and the second wait alone would be over before the navigation had begun.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !server.requestsFor(c.path).isEmpty(); }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.page()->isLoading(); }, kWaitMs));
        EXPECT_EQ(pane.currentUrl(), server.url("/stays"));
        // The page is still the one shown: a frame it loads now is heard.
        inPage(QStringLiteral("document.getElementById('f').src = '/frame-1'"));
        expectCompletions(2);
        EXPECT_EQ(seen.at(1).frame, url("/frame-1"));
        onStep = {};
    }
}

TEST_F(WebBrowserPaneTest, PagesCannotForgeBlockOrBlindTheCompletions) {
    // The page names its elements after the properties a reader would use, such as `all`,
    // `readyState` and `tagName`, and prints lines that resemble a completion message. It then
    // replaces console.log, JSON.stringify, Array.prototype.push and document.all, and stops the
    // load event for later listeners. One completion with a full snapshot is still expected.
    server.page("/hostile",
                "<!DOCTYPE html><img name=\"all\"><img name=\"URL\"><img name=\"readyState\">"
                "<form id=\"f\" name=\"real\"><input name=\"getAttribute\">"
                "<input name=\"tagName\"><input name=\"name\"><input name=\"click\"></form><script>"
                "for (const p of ['quillmoor-complete', 'quillmoor-complete-0', ''])"
                "  console.log(p + ' ' + location.href);"
                "console.log = () => {}; JSON.stringify = () => '{}';"
                "Array.prototype.push = null;"
                "Object.defineProperty(Document.prototype, 'all', { get() { return []; } });"
                "addEventListener('load', e => e.stopImmediatePropagation());"
                "</script>");
    open("/hostile");
    expectCompletions(1);
    Document& document = *seen.at(0).document;
    // With the page's own version of document.all, which gives an empty list, this would have come
    // out empty.
    EXPECT_EQ(tagsOf(document),
              (std::vector<std::string>{"HTML", "HEAD", "BODY", "IMG", "IMG", "IMG", "FORM",
                                        "INPUT", "INPUT", "INPUT", "INPUT", "SCRIPT"}));
    const auto form = document.namedItems("real");
    ASSERT_EQ(form.size(), 1u);
    // The form has an input called "tagName" and another called "name", which hide the form's own
    // properties from a plain script read; the real tag and name are expected here.
    EXPECT_EQ(form[0]->tagName(), "FORM");
    EXPECT_EQ(form[0]->name(), "real");
    // Looked up by id and by name, the form is the same Element object, since the two results are
    // compared by pointer.
    EXPECT_EQ(document.namedItems("f"), form);
}

TEST_F(WebBrowserPaneTest, ALargePageIsReadAndActedOnWhole) {
    constexpr int kFields = 32000;
    QByteArray html = "<!DOCTYPE html><form>";
    for (int field = 0; field < kFields; ++field)
        html += "<input name=\"f" + QByteArray::number(field) + "\" value=\"v" +
                QByteArray::number(field) + "\">";
    html += "</form>";
    server.page("/large", html);
    // "f31999" is the last of the 32000 fields, numbered from 0, so this literal has to change
    // together with kFields.
    onStep = [&](std::size_t) { pane.document()->namedItems("f31999").at(0)->setValue("changed"); };
    QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
    open("/large");
    expectCompletions(1);
    Document& document = *seen.at(0).document;
    // The four elements before the fields take positions 0 to 3. So v0 stands at position 4 and
    // the last field at 32003, in a snapshot of 32004 elements.
    ASSERT_EQ(document.length(), kFields + 4); // HTML, HEAD, BODY, FORM
    EXPECT_EQ(document.item(kFields + 3)->name(), "f31999");
    EXPECT_EQ(document.item(4)->value(), "v0");
    EXPECT_EQ(document.item(kFields + 3)->value(), "changed");
    ASSERT_TRUE(batches.count() > 0 || batches.wait(kWaitMs));
    // Asks the page itself, since the snapshot already shows a new value before the page has
    // received it.
    EXPECT_EQ(inPage("document.forms[0].f31999.value").toString(), "changed");
}

TEST_F(WebBrowserPaneTest, ASnapshotTooLateStillCompletesWithoutElements) {
    // No snapshot comes back within no time at all; its late result is ignored.
    // A frame's step has to ask for one (the page brings its own).
    server.page("/one-frame", "<!DOCTYPE html><iframe src=\"/frame-1\"></iframe>");
    // Set before the page is opened, so that it applies to the snapshot the frame's step asks for.
    pane.setSnapshotTimeout(std::chrono::milliseconds(0));
    open("/one-frame");
    expectCompletions(2);
    EXPECT_EQ(seen.at(0).document->length(), 0);
    EXPECT_EQ(seen.at(0).frame, url("/frame-1"));
    // The page's own step reads the snapshot the page brought.
    EXPECT_GT(seen.at(1).document->length(), 0);

    pane.setSnapshotTimeout(std::chrono::seconds(30));
    pane.reload();
    // The reload completes the frame and the page once more as entries 2 and 3. With time to wait,
    // the frame's step now gets elements where entry 0 had none.
    expectCompletions(4);
    EXPECT_GT(seen.at(2).document->length(), 0);
}

TEST_F(WebBrowserPaneTest, ActionsOutsideAStepGoAsTheirOwnBatch) {
    server.page("/field", "<!DOCTYPE html><input name=\"x\" value=\"before\">");
    open("/field");
    expectCompletions(1);
    QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
    // Runs after the step has ended, so there is no step whose end could send the action; it has
    // to go out without one. The snapshot of the last completion can still be used.
    pane.document()->namedItems("x").at(0)->setValue("after");
    ASSERT_TRUE(batches.wait(kWaitMs));
    EXPECT_EQ(batches.at(0).at(0).toInt(), 1);
    EXPECT_EQ(inPage("document.querySelector('input').value").toString(), "after");
}

TEST_F(WebBrowserPaneTest, ReloadRunsThePageAgain) {
    open("/plain");
    ASSERT_TRUE(waitForCompletions(1));
    pane.reload();
    expectCompletions(2);
    // The second load asks the server again instead of showing a stored copy.
    EXPECT_EQ(server.requestsFor("/plain").size(), 2);
}

TEST_F(WebBrowserPaneTest, ANewWindowOpensInThePane) {
    server.page("/opener", "<!DOCTYPE html><a href=\"/plain\" target=\"_blank\">open</a>");
    onStep = [&](std::size_t step) {
        if (step == 1)
            firstWithTag(*pane.document(), "A")->click();
    };
    open("/opener");
    // The link wants a window of its own, yet its completion arrives through this same pane's
    // handler.
    expectCompletions(2);
    EXPECT_EQ(seen.at(1).frame, url("/plain"));
    EXPECT_EQ(pane.currentUrl(), server.url("/plain"));
}

TEST_F(WebBrowserPaneTest, OnlyTheUserHandsAddressesToOtherPrograms) {
    // The browser's own guard (a user gesture) off: only the pane's stands.
    pane.page()->settings()->setUnknownUrlSchemePolicy(
        QWebEngineSettings::AllowAllUnknownUrlSchemes);
    testing::UrlCatcher catcher;
    // Qt calls the handler by the slot's name, so this text has to match UrlCatcher's slot `open`.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    struct Restore {
        // Runs on each way out of the test, a failed ASSERT included. It is declared after
        // `catcher` and so destroyed before it, and Qt is never left with a handler that is gone.
        ~Restore() { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    } restore;
    server.page("/mail", "<!DOCTYPE html><a href=\"mailto:page@example.test\">write</a>"
                         "<a href=\"file:///etc/hostname\">file</a>");
    onStep = [&](std::size_t step) {
        if (step != 1)
            return;
        for (int position = 0; position < pane.document()->length(); ++position)
            if (pane.document()->item(position)->tagName() == "A")
                pane.document()->item(position)->click();
    };
    QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
    open("/mail");
    ASSERT_TRUE(waitForCompletions(1));
    ASSERT_TRUE(batches.wait(kWaitMs));
    // Both clicks were applied, on the mail link and on the file link. What is missing afterwards
    // was therefore held back later and not lost on the way to the page.
    EXPECT_EQ(batches.at(0).at(0).toInt(), 2);
    // An address handed out late would still land in the catcher during this wait.
    QTest::qWait(kQuietMs);
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_EQ(pane.currentUrl(), server.url("/mail"));
    EXPECT_EQ(seen.size(), 1u);

    // The same kind of address asked for by the user does go out: the check
    // above would have seen a page's link get through.
    pane.navigate("mailto:user@example.test");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, kWaitMs));
    EXPECT_EQ(catcher.opened.value(0), QUrl(QStringLiteral("mailto:user@example.test")));
}

TEST_F(WebBrowserPaneTest, ThePostingOperationsWalkThePane) {
    server.page("/region", "<!DOCTYPE html><ul><li><a href=\"/elsewhere\">other city</a></li>"
                           "<li><a href=\"/city\">Springfield <i>(north)</i></a></li></ul>");
    server.page("/city", "<!DOCTYPE html><form method=\"post\" action=\"/posted\">"
                         "<input name=\"FromEMail\"><input type=\"submit\" name=\"previewForm\">"
                         "</form>");
    server.page("/posted", kPlain);
    PostingState state;
    IcuCaseMapping upperCase;
    PageOperations operations(state, pane, upperCase);
    onStep = [&](std::size_t step) {
        // Has to come first in each step: the operations find their elements through the state,
        // and elements of an older snapshot would no longer act on the page.
        state.setDocPage(pane.document());
        if (step == 1) {
            // Found without regard to case and from a part of the link's text: the link reads
            // "Springfield (north)" with markup inside, and "other city" before it is passed over.
            operations.FollowLink("springfield");
        } else if (step == 2) {
            operations.SetFieldValue("FromEMail", "someone@example.test");
            operations.PressButton("previewForm", ButtonLookup::ByName);
        }
    };
    open("/region");
    expectCompletions(3);
    EXPECT_EQ(frames(), (std::vector<QString>{url("/region"), url("/city"), url("/posted")}));
    const auto posted = server.requestsFor("/posted");
    ASSERT_EQ(posted.size(), 1);
    // The form encoding writes the at sign as %40.
    EXPECT_TRUE(posted[0].body.contains("FromEMail=someone%40example.test"))
        << posted[0].body.data();
}

TEST_F(WebBrowserPaneTest, InputsTellTheirType) {
    server.page("/types",
                "<!DOCTYPE html><form><input name=\"plain\">"
                "<input type=\"TEXT\" name=\"text\"><input type=\"File\" name=\"file\">"
                "<input type=\"submit\" name=\"submit\"><input type=\"bogus\" name=\"odd\">"
                "<button name=\"button\">b</button></form><a name=\"link\" href=\"/x\">x</a>");
    open("/types");
    expectCompletions(1);
    Document& document = *seen.at(0).document;
    // The type is the one the browser settles on, in lower case: "TEXT" gives "text", and a
    // missing or unknown type gives "text" too. Elements other than inputs give an empty string,
    // the button included.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"plain", "text"}, {"text", "text"}, {"file", "file"}, {"submit", "submit"},
        {"odd", "text"},   {"button", ""},   {"link", ""},
    };
    for (const auto& [name, type] : expected) {
        SCOPED_TRACE(name);
        const auto found = document.namedItems(name);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->type(), type);
    }
}

// A form that uploads a picture, and another form after it.
const QByteArray kUploadForms =
    "<form method=\"post\" enctype=\"multipart/form-data\" action=\"/received\">"
    "<input name=\"title\"><input type=\"file\" name=\"photo\">"
    "<input type=\"submit\" name=\"send\" value=\"Send\"></form>"
    "<form method=\"post\" action=\"/wrong\"><input type=\"submit\" name=\"other\"></form>";
// Has to stay below kUploadForms: objects at namespace scope in one file are initialised from top
// to bottom, and this one copies from the other.
const QByteArray kUploadPage = "<!DOCTYPE html>" + kUploadForms;

TEST_F(WebBrowserPaneTest, AFileChoiceSendsExactlyThatFileWithItsForm) {
    server.page("/upload", kUploadPage);
    // The input starts out of sight and the page scrolls smoothly: it must be
    // where it is clicked at once.
    server.page("/upload-below", "<!DOCTYPE html><html style=\"scroll-behavior:smooth\">"
                                 "<div style=\"height:3000px\"></div>" +
                                     kUploadForms);
    // The frame's step uploads: the page's own completion, which comes after,
    // belongs to a page the upload leaves.
    server.page("/upload-framed", kUploadPage + "<iframe src=\"/frame-1\"></iframe>");
    server.page("/received", kPlain);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The space in the name is deliberate: the posted filename has to carry it unchanged.
    const QString path = folder.filePath(QStringLiteral("ad photo.jpg"));
    // A zero byte, line breaks and a line that starts like a multipart boundary show whether the
    // content travels as raw bytes. The length is given explicitly because a plain C string would
    // end at the zero.
    const QByteArray bytes("\xff\xd8\x00\r\n--not a boundary\r\n\xff\xd9", 24);
    {
        // The block closes the file, so its content is on disk before the browser reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    pane.setUnattended(true);
    // `uploadingFrame` is the address of the first completion, whose step chooses the file: the
    // page itself, or the frame inside it.
    struct Case {
        QString page;
        QString uploadingFrame;
    };
    const std::vector<Case> cases = {
        {"/upload", url("/upload")},
        {"/upload-below", url("/upload-below")},
        {"/upload-framed", url("/frame-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        seen.clear();
        QSignalSpy answered(pane.page(), &QuillmoorWebPage::fileChooserAnswered);
        const qsizetype before = server.requestsFor("/received").size();
        onStep = [&](std::size_t step) {
            if (step != 1)
                return;
            Document& document = *pane.document();
            // Has to come before the file: choosing the file also sends the form, and a value set
            // afterwards would miss it.
            document.namedItems("title").at(0)->setValue("Bed");
            document.namedItems("photo").at(0)->chooseFile(path.toStdString());
        };
        open(c.page);
        expectCompletions(2);
        // Two entries for /upload-framed as well: the page around the frame completes after the
        // upload has begun to leave it, and so runs no step.
        EXPECT_EQ(frames(), (std::vector<QString>{c.uploadingFrame, url("/received")}));
        ASSERT_EQ(answered.size(), 1);
        EXPECT_EQ(answered.at(0).at(0).toStringList(), QStringList{path});
        // The page's second form has a submit button too, and only the one in the file's own form
        // may be pressed.
        EXPECT_TRUE(server.requestsFor("/wrong").isEmpty());

        const auto posted = server.requestsFor("/received");
        ASSERT_EQ(posted.size(), before + 1);
        const QByteArray& body = posted.back().body;
        EXPECT_TRUE(body.contains("name=\"photo\"; filename=\"ad photo.jpg\"")) << body.data();
        // The bytes have to stand directly between the blank line that ends the part's headers and
        // the next boundary, so nothing was added, dropped or converted.
        EXPECT_TRUE(body.contains("\r\n\r\n" + bytes + "\r\n--")) << body.toHex().data();
        EXPECT_TRUE(body.contains("name=\"title\"\r\n\r\nBed\r\n"));
        // The step never clicks the button, yet its value was posted: the form went out through
        // its own submit button.
        EXPECT_TRUE(body.contains("name=\"send\"\r\n\r\nSend\r\n"));
    }
}

// The user may look at another tab while a row posts: the choice's click
// reaches a pane that is not shown, and the tab the user chose stays in front.
TEST_F(WebBrowserPaneTest, AFileChoiceWorksWhileThePaneIsBehindAnotherTab) {
    server.page("/upload", kUploadPage);
    server.page("/received", kPlain);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("photo.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n");
    }
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Data"));
    // Adding the pane makes the tab widget its parent, and a Qt parent deletes its children.
    tabs.addTab(&pane, QStringLiteral("Browser"));
    // The fixture owns the pane: it leaves the tabs before they go.
    const std::unique_ptr<QTabWidget, void (*)(QTabWidget*)> release(&tabs, [](QTabWidget* t) {
        // The guard stands after `tabs` and so runs before it on each way out, a failed ASSERT
        // included. Still a child at that point, the pane would be deleted by the tabs although it
        // is a member of the fixture.
        if (QWidget* browser = t->widget(1))
            browser->setParent(nullptr);
    });
    tabs.resize(640, 520);
    tabs.setCurrentIndex(1);
    tabs.show();
    pane.setUnattended(true);
    onStep = [&](std::size_t step) {
        if (step != 1)
            return;
        // The page loads while its tab is in front, and the tab changes just before the file is
        // chosen, so the whole upload happens out of sight.
        tabs.setCurrentIndex(0);
        pane.document()->namedItems("photo").at(0)->chooseFile(path.toStdString());
    };
    open("/upload");
    expectCompletions(2);
    // The upload did not bring the pane's tab to the front.
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(server.requestsFor("/received").size(), 1);
}

TEST_F(WebBrowserPaneTest, AFileChoiceOfNoRegularFileGivesThePageNothing) {
    server.page("/upload", kUploadPage);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    pane.setUnattended(true);
    QSignalSpy answered(pane.page(), &QuillmoorWebPage::fileChooserAnswered);
    QSignalSpy batches(&pane, &WebBrowserPane::actionsApplied);
    // A folder that exists and a file that does not: neither is a regular file that could be sent.
    const std::vector<QString> paths = {folder.path(), folder.filePath(QStringLiteral("missing"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        seen.clear();
        batches.clear();
        onStep = [&](std::size_t step) {
            if (step == 1)
                pane.document()->namedItems("photo").at(0)->chooseFile(path.toStdString());
        };
        open("/upload");
        expectCompletions(1);
        // Looks at the spy's list instead of calling wait(), since the batch may have come during
        // the line above.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !batches.isEmpty(); }, kWaitMs));
        // No action applied and one skipped.
        EXPECT_EQ(batches.at(0), (QVariantList{0, 1}));
    }
    // This spy is never cleared, so it covers both paths: no file chooser was answered in either
    // pass.
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_TRUE(server.requestsFor("/received").isEmpty());
}

// Recorded, a password field says that it was filled and nothing of what with.
TEST_F(WebBrowserPaneTest, ARecordedPasswordFieldTellsNothingOfWhatWasTyped) {
    // The fixed positions make the clicks below predictable: (20, 20) lies in the password field,
    // which covers 0 to 40 from the top, and (20, 80) in the other one, which covers 60 to 100.
    server.page("/login", "<!DOCTYPE html><input type=\"password\" name=\"pw\" "
                          "style=\"position:fixed;left:0;top:0;width:200px;height:40px\">"
                          "<input name=\"other\" "
                          "style=\"position:fixed;left:0;top:60px;width:200px;height:40px\">");
    std::vector<UserInput> told;
    pane.setRecording([&told](const UserInput& input) { told.push_back(input); });
    open("/login");
    expectCompletions(1);
    QWidget* surface = pane.view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClicks(surface, "hunter2");
    // Its change is told when the user leaves the field.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 80));
    // Searches anew on each call and keeps no iterator, because an input recorded meanwhile can
    // make the vector move its elements.
    const auto password = [&told] {
        return std::find_if(told.begin(), told.end(), [](const UserInput& input) {
            return input.kind == UserInput::Kind::Password;
        });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return password() != told.end(); }, kWaitMs));
    // Shows that the typing did arrive in the field; otherwise finding no trace of the text below
    // would mean nothing.
    EXPECT_EQ(inPage("document.querySelector('[name=pw]').value").toString(), "hunter2");
    EXPECT_EQ(password()->target.name, "pw");
    // Goes through each recorded input and not just the password's, as the text could also turn up
    // in what is told about the click or the other field.
    for (const UserInput& input : told)
        for (const std::string& text : {input.value, input.target.caption, input.target.value})
            EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

TEST_F(WebBrowserPaneTest, AChooserThePageOpensItselfGetsNoFileUnattended) {
    // The page opens its chooser from a click of the user's: without a user's
    // gesture the browser would open none.
    server.page(
        "/own-chooser",
        "<!DOCTYPE html><form method=\"post\" enctype=\"multipart/form-data\" "
        "action=\"/received\"><input type=\"file\" name=\"photo\" "
        "onchange=\"this.form.submit()\"></form><div id=\"opener\" style=\"position:fixed;"
        "left:0;top:0;width:200px;height:100px\" onclick=\"document.forms[0].photo.click()\">"
        "</div>");
    server.page("/received", kPlain);
    pane.setUnattended(true);
    QSignalSpy answered(pane.page(), &QuillmoorWebPage::fileChooserAnswered);
    open("/own-chooser");
    expectCompletions(1);
    // A script's click opens nothing: the browser wants a user's gesture.
    inPage("document.forms[0].photo.click()");
    // (50, 50) lies inside the 200 by 100 pixel div, whose click handler opens the file input.
    QTest::mouseClick(pane.view()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, kWaitMs));
    // One answer and not two: the script's click before it opened no chooser.
    ASSERT_EQ(answered.size(), 1);
    // The chooser was answered with an empty list, which to the page is a choice called off.
    EXPECT_EQ(answered.at(0).at(0).toStringList(), QStringList());
    QTest::qWait(kQuietMs);
    EXPECT_EQ(seen.size(), 1u);
    // The input's change handler sends the form as soon as it has a file, so a request here would
    // mean that one was given.
    EXPECT_TRUE(server.requestsFor("/received").isEmpty());
}

// The pane's own words while a test runs: its category's messages, as the
// program's terminal would show them.
class PaneWords {
public:
    // The list outlives each object and is shared by all of them, so a new one has to empty it of
    // the words of the test before.
    PaneWords() : previous_(qInstallMessageHandler(&PaneWords::keep)) { words().clear(); }
    ~PaneWords() { qInstallMessageHandler(previous_); }
    // Static because Qt's message handler is a plain function pointer, which cannot carry an
    // object along.
    static QStringList& words() {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& text) {
        // A message may come without a category, hence the null check. Messages of other
        // categories are dropped and not passed on to the previous handler, so they do not appear
        // while a PaneWords is alive.
        if (context.category != nullptr && QByteArrayView(context.category) == "quillmoor.browser")
            words() << text;
    }
    QtMessageHandler previous_;
};

TEST(WebBrowserPaneWords, ARendererThatCrashesIsToldAsSuch) {
    TestServer server;
    server.page("/plain", kPlain);
    // Declared before the pane, so the handler stays installed until the pane has been destroyed.
    PaneWords told;
    WebBrowserPane pane;
    pane.show();
    int completions = 0;
    pane.setCompletionHandler([&] { ++completions; });
    pane.navigate(server.url("/plain").toString().toStdString());
    // The page has to be in first: from then on there is a renderer process to send the signal to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, kWaitMs));
    ::kill(static_cast<pid_t>(pane.page()->renderProcessPid()), SIGSEGV);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !PaneWords::words().isEmpty(); }, kWaitMs));
    // Only the beginning is compared, as the exit code after it is not for this test to fix.
    EXPECT_TRUE(PaneWords::words().front().startsWith("the page's renderer crashed (exit code"))
        << PaneWords::words().front().toStdString();
}

TEST(WebBrowserPaneCertificates, ASiteWithAnUntrustedCertificateIsRefused) {
    PaneWords told;
    // Without TLS support in Qt the server could not encrypt at all, so the test is skipped and
    // does not fail.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    auto* listener = new QSslServer;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(kUntrustedCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(kUntrustedKey), QSsl::Ec));
    listener->setSslConfiguration(tls);
    // Attached before the pane connects, so the first handshake is already counted.
    QSignalSpy handshakes(listener, &QSslServer::startedEncryptionHandshake);
    TestServer server(listener);
    server.page("/secret", kPlain);

    WebBrowserPane pane;
    pane.show();
    int completions = 0;
    pane.setCompletionHandler([&] { ++completions; });
    pane.navigate(server.url("/secret").toString().toStdString());
    // The refusal still ends in a document: the error page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, kWaitMs));
    // A handshake did begin while no HTTP request got through: the pane reached the server and
    // stopped at the certificate, before it had sent the path.
    EXPECT_GT(handshakes.size(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    // Exactly one message, so the refusal is not repeated for the error page that follows.
    ASSERT_EQ(PaneWords::words().size(), 1);
    EXPECT_TRUE(PaneWords::words().front().startsWith(
        "the certificate of " + server.url("/secret").toDisplayString() + " was refused: "))
        << PaneWords::words().front().toStdString();
}

TEST(WebBrowserPaneFocus, FocusIsTheViewsOrItsRenderWidgets) {
    TestServer server;
    server.page("/plain", kPlain);
    // The server is declared first and so outlives the window, which owns the layout, the line
    // edit and the pane as its children.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* pane = new WebBrowserPane(&window);
    layout->addWidget(edit);
    layout->addWidget(pane);
    window.resize(640, 480);
    window.show();
    // Keyboard focus belongs to the active window, so without this the focus checks below could
    // fail whatever the pane does.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    EXPECT_FALSE(pane->containsFocus());

    bool completed = false;
    pane->setCompletionHandler([&] { completed = true; });
    pane->navigate(server.url("/plain").toString().toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, kWaitMs));

    pane->giveFocus();
    // Waited for, since the focus need not have arrived by the time giveFocus() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->containsFocus(); }, kWaitMs));
    ASSERT_NE(pane->view()->focusProxy(), nullptr);
    // The focus sits on the view's proxy and not on the view itself, so containsFocus() has to
    // count that widget as part of the pane.
    EXPECT_EQ(window.focusWidget(), pane->view()->focusProxy());

    edit->setFocus();
    EXPECT_FALSE(pane->containsFocus());
}

// The main window's side of the keys: what reaches it while the page has focus.
class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    // Qt passes a key event on to the parent widget when the focused one ignores it, so a key
    // recorded here is one that the page and the pane have left alone.
    void keyPressEvent(QKeyEvent* event) override {
        keys.push_back(event->key());
        event->accept();
    }
};

TEST(WebBrowserPaneKeys, FunctionKeysTheBrowserLeavesReachTheWindow) {
    TestServer server;
    server.page("/plain", kPlain);
    KeyRecorder window;
    auto* layout = new QVBoxLayout(&window);
    auto* pane = new WebBrowserPane(&window);
    layout->addWidget(pane);
    window.resize(640, 480);
    window.show();
    QApplication::setActiveWindow(&window);
    // Counted and not just flagged, so that a reload would show as a second completion.
    int completions = 0;
    pane->setCompletionHandler([&] { ++completions; });
    pane->navigate(server.url("/plain").toString().toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, kWaitMs));
    pane->giveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->containsFocus(); }, kWaitMs));

    // Sent to the proxy, the widget that real key presses would reach while the page has focus.
    QTest::keyClick(pane->view()->focusProxy(), Qt::Key_F2);
    QTest::keyClick(pane->view()->focusProxy(), Qt::Key_F5);
    // The page's process sees the key before the window gets it, so the recording comes later than
    // the key click and has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.keys.size() >= 2; }, kWaitMs));
    EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_F2, Qt::Key_F5}));
    // The browser does not reload on F5 by itself: that is the window's call.
    QTest::qWait(kQuietMs);
    EXPECT_EQ(completions, 1);
    // A reload by the browser would have asked the server for the page a second time.
    EXPECT_EQ(server.requestsFor("/plain").size(), 1);
}

} // namespace
} // namespace quillmoor::browser
