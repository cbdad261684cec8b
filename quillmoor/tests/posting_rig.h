#pragma once

#include "fakes.h"
#include "flow_file.h"
#include "icu_case_mapping.h"
#include "posting_engine.h"
#include "workbook_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmoor::testing {

// The posting engine with the window's controls and the workbook as in-memory
// fakes, over whatever browser pane the caller brings. The ad is the one a
// user typed with stray blanks; the workbook's first sheet holds one posting
// per row, "Region > City" in column 1 and the e-mail in column 2.
struct PostingRig {
    PostingRig(BrowserPane& browser, std::string homePage,
               AfterStepFailure afterFailure = AfterStepFailure::KeepCounting,
               Flow flow = classicFlow())
        : posting(
              state, browser, controls, workbook, upperCase, std::move(homePage),
              PostingEvents{
                  .activity = {},
                  .stepFailed = [this](const StepFailure& f) { failures.push_back(f); },
                  .rowEnded = [this](const RowOutcome& o) { outcomes.push_back(o); },
                  .publishing =
                      [this](const RowOutcome& o) {
                          publishing.push_back(o);
                          return recordWritable;
                      },
                  .keepPage =
                      [this](std::int16_t, const std::string& page, std::function<void()> goOn) {
                          if (!holdPages) {
                              goOn();
                              return;
                          }
                          heldPages.emplace_back(page, std::move(goOn));
                      },
                  .publishedInRehearsal =
                      [this](const RowOutcome& o, const std::string& line) {
                          publishedInRehearsal.emplace_back(o, line);
                      },
                  .notice = [this](std::int16_t row,
                                   const std::string& line) { notices.emplace_back(row, line); }},
              afterFailure, [this] { return now; }, std::move(flow)) {
        controls.texts = {
            {TextControl::AdCategory, " for sale / wanted "},
            {TextControl::SubCategory, "furniture"},
            {TextControl::AdText, "  Solid oak sofa.\n"},
            {TextControl::Title, " Oak sofa "},
            {TextControl::Price, "12.50"},
            {TextControl::Location, " near the river "},
            {TextControl::WorkbookLocation, "/data/ads.xls"},
        };
        engine.startable->files["/data/ads.xls"] = book;
        sheet().cells = {{{1, 1}, "Texas > Austin"},
                         {{1, 2}, "ann@example.com"},
                         {{2, 1}, "Ontario > Toronto"},
                         {{2, 2}, "bob@example.com"}};
    }

    FakeWorksheet& sheet() { return *book->sheets[0]; }

    // What Start Placement does before the user presses F2.
    void startPlacement() {
        state.intCurrentRow = 1;
        workbook.useColumns(1, 2);
        workbook.OpenWorkbook(1);
    }

    PostingState state;
    FakeControls controls;
    RecordingMessages messages;
    FakeEngine engine;
    std::shared_ptr<FakeWorkbook> book = std::make_shared<FakeWorkbook>();
    WorkbookSource workbook{engine, messages, controls};
    IcuCaseMapping upperCase;
    std::vector<StepFailure> failures;
    std::vector<RowOutcome> outcomes;
    // What the record heard before each press that publishes, and whether it took it.
    std::vector<RowOutcome> publishing;
    bool recordWritable = true;
    // A rehearsal's pages held to be kept, when the rig holds them.
    bool holdPages = false;
    std::vector<std::pair<std::string, std::function<void()>>> heldPages;
    // What a rehearsal would have recorded had it been a batch, and its line.
    std::vector<std::pair<RowOutcome, std::string>> publishedInRehearsal;
    std::vector<std::pair<std::int16_t, std::string>> notices;
    std::chrono::system_clock::time_point now{std::chrono::seconds(1'800'000'000)};
    PostingEngine posting;
};

// A flow written in a test; a broken one fails the test and gives an empty flow.
inline Flow flowOf(const std::string& yaml) {
    FlowLoad load = parseFlow(yaml, "mine.yaml");
    EXPECT_TRUE(std::holds_alternative<Flow>(load));
    return std::holds_alternative<Flow>(load) ? std::get<Flow>(std::move(load)) : Flow{};
}

// A headings row, then three rows whose Negotiable cell says yes, nothing and no.
inline void fillNegotiableRows(FakeWorksheet& sheet) {
    sheet.cells = {{{1, 1}, "City"},
                   {{1, 2}, "E-mail"},
                   {{1, 3}, "Negotiable"},
                   {{2, 1}, "Texas > Austin"},
                   {{2, 2}, "ann@example.com"},
                   {{2, 3}, "yes"},
                   {{3, 1}, "Texas > Dallas"},
                   {{3, 2}, "bob@example.com"},
                   {{4, 1}, "Texas > Waco"},
                   {{4, 2}, "cy@example.com"},
                   {{4, 3}, " No"}};
}

// Holds the fake pane so that it is made before a rig that drives it.
struct FakeBrowserHolder {
    FakeBrowser browser;
};

} // namespace quillmoor::testing
