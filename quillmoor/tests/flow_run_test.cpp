// A flow of the user's own, run by the engine: its optional actions, and
// placeholders that name the headings row's headings.
#include "fake_pages.h"
#include "flow_file.h"
#include "posting_rig.h"

#include <gtest/gtest.h>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;

Flow flowOf(const std::string& yaml) {
    FlowLoad load = parseFlow(yaml, "mine.yaml");
    EXPECT_TRUE(std::holds_alternative<Flow>(load));
    return std::holds_alternative<Flow>(load) ? std::get<Flow>(std::move(load)) : Flow{};
}

// F2 follows the region; the next page is a form with a postal field and one button.
const char* const kFlow = R"(flow: mine
counted: true
start:
  - follow link: "{Region}"
pages:
  - page: form
    do:
      - read city
      - set field: postal
        to: "{Postal Code} in {City}"
      - press: keep_area
        by: name
        optional: OPTIONAL
      - press: go
        by: name
)";

struct FlowRunFixture : ::testing::Test, FakeBrowserHolder {
    std::unique_ptr<PostingRig> rig;
    Page form = std::make_shared<FakeDocument>(std::initializer_list<ElementSpec>{
        {.tag = "INPUT", .name = "postal"}, {.tag = "INPUT", .name = "go", .value = "go"}});

    void run(bool optional) {
        std::string yaml = kFlow;
        yaml.replace(yaml.find("OPTIONAL"), 8, optional ? "true" : "false");
        rig = std::make_unique<PostingRig>(browser, "http://site/", AfterStepFailure::HoldPosting,
                                           flowOf(yaml));
        // A headings row above the postings.
        rig->sheet().cells = {
            {{1, 1}, "City"},           {{1, 2}, "E-mail"},          {{1, 3}, " postal code "},
            {{2, 1}, "Texas > Austin"}, {{2, 2}, "ann@example.com"}, {{2, 3}, "78701"}};
        rig->posting.onWindowLoad();
        rig->startPlacement();
        rig->state.intCurrentRow = 2;
        rig->workbook.findAdColumns(2, {});
        browser.show(linkPage("Texas", "http://site/texas"));
        rig->posting.onDocumentComplete();
        rig->posting.startPosting();
        browser.show(form);
        rig->posting.onDocumentComplete();
    }
};

TEST_F(FlowRunFixture, AnOptionalActionWhoseTargetIsMissingIsSkipped) {
    run(true);
    EXPECT_EQ(valueOf(form, "postal"), "78701 in Austin");
    EXPECT_TRUE(rig->failures.empty()) << rig->failures.front().reason;
    EXPECT_EQ(static_cast<FakeElement*>(form->namedItems("go").at(0))->clicks, 1);
}

TEST_F(FlowRunFixture, AMissingTargetFailsThePageWhenTheActionIsNotOptional) {
    run(false);
    ASSERT_EQ(rig->failures.size(), 1u);
    EXPECT_NE(rig->failures[0].reason.find("no button named \"keep_area\""), std::string::npos)
        << rig->failures[0].reason;
}

} // namespace
