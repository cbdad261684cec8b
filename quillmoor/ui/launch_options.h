#pragma once

#include "batch_settings.h"

#include "ad_columns.h"
#include "cli/help_rows.h"
#include "flow.h"
#include "flow_file.h"
#include "row_ad.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

namespace quillmoor {

// The advertisement as an --ad file gives it; absent keys leave a field as it is.
struct AdFile {
    std::optional<QString> title, body, price, location, category, subCategory;
    std::optional<bool> sameAsCity;
};

// The ad as the file gives it, its fields left out empty.
AdDefaults adDefaultsOf(const AdFile& ad);

struct LaunchOptions {
    QString homePage = "http://127.0.0.1:8080/";
    // --home-page given: it wins over the flow's own home page.
    bool homePageGiven = false;
    // The pages a posting walks: the built-in flow unless --flow names another.
    Flow flow = classicFlow();
    // --flow as given: it wins over the window's remembered choice for this run.
    std::optional<QString> flowGiven;
    std::optional<AdFile> ad;
    std::optional<QString> workbook, sheet, startRow, cityColumn, emailColumn;
    bool start = false;
    bool autoPost = false;
    // The toolkit's and the browser engine's own messages on standard error too.
    bool verbose = false;
    bool exitWhenDone = false;
    bool noSplash = false;
    bool resume = false;
    bool repostUnconfirmed = false;
    bool rehearse = false;
    bool retryFailed = false;
    // Go through the rows and report what a batch would meet, without the site.
    bool check = false;
    // Columns named on the command line; they win over the headings row's.
    AdColumns adColumns;
    // How long a step waits for its page.
    std::chrono::seconds stepTimeout{60};
    // Between postings, to keep within a site's posting limits.
    std::chrono::seconds pause{0};
    OnFailure onFailure = OnFailure::NextRow;
    // Without them the record goes beside the workbook and the evidence beside the record.
    std::optional<QString> record, evidenceDir;
    // Record a flow into this file while the user posts the start row by hand.
    std::optional<QString> recordFlow;
    // Keep the postings out alive rather than post: renew those due, update
    // those changed, delete those marked.
    FlowTask task = FlowTask::Post;
};

// The most an --ad file may hold.
inline constexpr qint64 kLongestAdFile = 1024 * 1024;

struct HelpRequested {};
struct VersionRequested {};

struct LaunchError {
    QString message;
    // A problem of the command line is told with how the program is called;
    // one inside a file the command named (a flow, an ad) is its lines alone.
    bool ofTheCommandLine = true;
};

using LaunchParse = std::variant<LaunchOptions, HelpRequested, VersionRequested, LaunchError>;

// `arguments` without the program name.
LaunchParse parseLaunchOptions(const QStringList& arguments);

// --help's text, from the one table that parses the options.
QString launchUsage();
// The same table's rows, for the manual page.
std::vector<cli::HelpRow> launchHelpRows();

// A shipped flow by its name, else the flow file at `value`; what is wrong
// with it otherwise, starting with `value` (the reader's problems each as
// FILE:LINE:COLUMN). The command line and the window's choice both read flows here.
std::variant<Flow, QString> readFlow(const QString& value);

// The home page a run opens: --home-page, else the flow's own, else the default.
QString homePageOf(const LaunchOptions& options);
// The same for `flow`, with `homePage` the one given or the default.
QString homePageOf(const QString& homePage, bool homePageGiven, const Flow& flow);

} // namespace quillmoor
