/*
 * Checks a workbook's rows without opening a window. The launch options are read as numbers, a
 * WorkbookSource opens the sheet and finds the ad columns, and checkRows then reads single cells
 * back through that same source. Problems go to standard output while notices and the summary go
 * to standard error, so a caller can pipe the problems alone.
 */
#include "row_check_run.h"

#include "flow_placeholders.h"
#include "placement_numbers.h"
#include "qt_message_sink.h"
#include "row_check.h"
#include "workbook_source.h"

#include <cstdio>

namespace quillmoor {
namespace {

// The window's controls as the --ad file fills them, for a run without a window.
class AdFileControls final : public MainWindowControls {
public:
    // Keeps a reference, so the options must outlive this object, and their workbook must be set
    // before the location is asked for.
    AdFileControls(const LaunchOptions& options) : options_(options) {}
    std::string text(TextControl control) const override {
        return control == TextControl::WorkbookLocation ? options_.workbook->toStdString()
                                                        : std::string();
    }
    CheckBoxValue sameAsCityValue() const override { return CheckBoxValue::Clear; }
    bool browserPaneIsActive() const override { return false; }

private:
    const LaunchOptions& options_;
};

void tell(const std::string& line) {
    std::fprintf(stderr, "quillmoor: %s\n", line.c_str());
}

} // namespace

int runRowCheck(const LaunchOptions& options, SpreadsheetEngine& engine) {
    // An option left out is passed on as empty text, except the sheet, which falls back to 1.
    const auto reading = readPlacementNumbers({options.startRow.value_or("").toStdString(),
                                               options.sheet.value_or("1").toStdString(),
                                               options.cityColumn.value_or("").toStdString(),
                                               options.emailColumn.value_or("").toStdString()});
    const auto* numbers = std::get_if<PlacementNumbers>(&reading);
    if (numbers == nullptr) {
        tell("--check needs --start-row, --city-column and --email-column");
        return kCheckUsage;
    }
    QtMessageSink messages(/*unattended=*/true);
    AdFileControls controls(options);
    WorkbookSource workbook(engine, messages, controls);
    bool failed = false;
    // The listener stays in place after opening, so an error while the rows are being read sets
    // the flag as well.
    workbook.setErrorListener([&failed](const automation::AutomationError&) { failed = true; });
    workbook.useColumns(numbers->cityColumn, numbers->mailColumn);
    workbook.OpenWorkbook(numbers->sheet);
    if (!workbook.hasWorksheet())
        return kCheckWorkbookFailed;

    workbook.findAdColumns(numbers->startRow, options.adColumns);
    // Filled only after findAdColumns has run, because adColumns() hands over what that call
    // found.
    const CheckLayout layout{.firstRow = numbers->startRow,
                             .cityColumn = numbers->cityColumn,
                             .mailColumn = numbers->mailColumn,
                             .adColumns = workbook.adColumns(),
                             .workbookFolder = workbook.workbookFolder()};
    tell(describeColumns(layout.adColumns));
    const CheckReport report = checkRows(
        layout, options.ad ? adDefaultsOf(*options.ad) : AdDefaults{},
        [&](std::int16_t row, std::int16_t column) { return workbook.adCell(row, column); });
    // Reading stopped at a failure of the office, not at the rows' end.
    if (failed)
        return kCheckWorkbookFailed;
    // The flow's placeholders name values, columns or the headings this workbook has.
    const std::vector<std::string> flowProblems =
        flowPlaceholderProblems(options.flow, [&workbook](std::string_view heading) {
            return workbook.headingColumn(heading).has_value();
        });
    for (const std::string& problem : flowProblems)
        std::printf("%s\n", problem.c_str());
    for (const CheckProblem& problem : report.problems)
        std::printf("%s\n", checkLine(problem).c_str());
    // Flushed before the summary is written, so that the problems come first when both streams end
    // up in one terminal or file.
    std::fflush(stdout);
    const std::size_t flowCount = flowProblems.size();
    // No flow problem adds nothing, one adds "; the flow has 1 problem" and two add "; the flow
    // has 2 problems".
    tell(checkSummary(report) + (flowCount == 0 ? ""
                                                : "; the flow has " + std::to_string(flowCount) +
                                                      (flowCount == 1 ? " problem" : " problems")));
    // A problem in the flow alone is enough for kCheckFoundProblems, even when the rows have none.
    return report.problems.empty() && flowProblems.empty() ? kCheckClean : kCheckFoundProblems;
}

} // namespace quillmoor
