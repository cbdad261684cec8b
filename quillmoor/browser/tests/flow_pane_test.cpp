// A flow of the user's own walked by the engine through the real pane, on
// pages that work as many sites' do: a second list the page fills by script
// after the first choice, a button captioned otherwise than the flow's first
// guess, a tick for some rows only, a captcha in a frame left to the user.
#include "flow_file.h"
#include "pane_test_pages.h"
#include "posting_rig.h"
#include "test_server.h"
#include "web_browser_pane.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillmoor::browser {
namespace {

using quillmoor::testing::fillNegotiableRows;
using quillmoor::testing::flowOf;
using quillmoor::testing::PostingRig;
using testing::kWaitMs;
using testing::TestServer;

const char* const kFlow = R"(flow: pane
start:
  - follow link: create a posting
pages:
  - page: form
    when:
      address: "*/form"
    do:
      - choose option: furniture
        in: category
      - choose option: chairs
        in: kind
      - tick: negotiable
        if: "{Negotiable}"
      - press: [Continue, Next]
  - page: check
    when:
      address: "*/check"
    do:
      - leave to user when: "iframe[src*=captcha]"
        by: element
      - press: Publish
        publishes: true
  - page: thanks
    when:
      holds text: thanks for posting
    outcome: published
)";

// The kinds come 250 ms after a category is chosen, as from a server.
const QByteArray kForm = R"(<!DOCTYPE html><form method="post" action="/check">
<select name="category" id="category"><option value="">choose</option>
<option value="7">furniture</option><option value="9">cars</option></select>
<select name="kind" id="kind"><option value="">choose a category first</option></select>
<label><input type="checkbox" name="negotiable"> price is negotiable</label>
<input type="submit" value="Next"></form>
<script>
document.getElementById('category').addEventListener('change', function () {
  setTimeout(function () {
    var kind = document.getElementById('kind');
    kind.innerHTML = '<option value="">choose</option><option value="31">chairs</option>' +
                     '<option value="32">tables</option>';
  }, 250);
});
</script>)";

const QByteArray kCheck = R"(<!DOCTYPE html><form method="post" action="/thanks">
<iframe src="/frames/captcha?k=1" title="check"></iframe>
<input type="submit" value="Publish"></form>)";

class FlowPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.page("/", "<!DOCTYPE html><a href=\"/form\">create a posting</a>");
        server.page("/form", kForm);
        server.page("/check", kCheck);
        server.page("/frames/captcha", "<!DOCTYPE html><p>type the word</p>");
        server.page("/thanks", "<!DOCTYPE html><p>thanks for posting</p>");
        fillNegotiableRows(rig.sheet());
        pane.resize(800, 600);
        pane.show();
        pane.setCompletionHandler([this] {
            ++completions;
            rig.posting.onDocumentComplete();
        });
        pane.setLookHandler([this] { rig.posting.onPageLooked(); });
        rig.posting.onWindowLoad();
        rig.startPlacement();
        rig.workbook.findAdColumns(2, {});
        waitForHome();
    }

    void waitForHome() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pane.currentUrl().path() == "/" && !rig.posting.busy(); }, kWaitMs));
    }

    // Posts `row` up to the check page, which is left to the user.
    void postUpToTheCheck(std::int16_t row) {
        rig.state.intCurrentRow = row;
        rig.posting.startPosting();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rig.posting.waitingFor() == Wait::User || !rig.failures.empty(); },
            kWaitMs));
        ASSERT_TRUE(rig.failures.empty()) << rig.failures.front().reason;
    }

    TestServer server;
    WebBrowserPane pane;
    PostingRig rig{pane, server.url("/").toString().toStdString(), AfterStepFailure::HoldPosting,
                   flowOf(kFlow)};
    int completions = 0;
};

TEST_F(FlowPaneTest, EachActionWaitsForWhatThePageBringsLaterAndFindsWhatWasRenamed) {
    ASSERT_NO_FATAL_FAILURE(postUpToTheCheck(2));
    // The kinds came after the category, and the button reads "Next".
    const auto sent = server.requestsFor("/check");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body, "category=7&kind=31&negotiable=on");
    // The captcha's frame is the user's: nothing is published.
    QTest::qWait(testing::kQuietMs);
    EXPECT_TRUE(server.requestsFor("/thanks").empty());
    EXPECT_TRUE(rig.publishing.empty());
}

TEST_F(FlowPaneTest, ATickIsMadeOnlyForTheRowsWhoseCellSaysYes) {
    for (const std::int16_t row : {2, 3, 4}) {
        ASSERT_NO_FATAL_FAILURE(postUpToTheCheck(row));
        rig.posting.leavePosting();
        ASSERT_NO_FATAL_FAILURE(waitForHome());
    }
    QList<QByteArray> bodies;
    for (const auto& request : server.requestsFor("/check"))
        bodies.append(request.body);
    EXPECT_EQ(bodies, (QList<QByteArray>{"category=7&kind=31&negotiable=on", "category=7&kind=31",
                                         "category=7&kind=31"}));
}

} // namespace
} // namespace quillmoor::browser
