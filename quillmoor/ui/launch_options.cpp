#include "launch_options.h"

#include "builtin_flows.h"
#include "cli/help_rows.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace quillmoor {
namespace {

// Gives either a complete AdFile or the first problem found, so a caller never sees a half-filled
// ad. Keys are matched exactly, including case.
std::variant<AdFile, LaunchError> readAdFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LaunchError{"cannot read the ad file " + path + ": " + file.errorString()};
    // Read one byte past the bound: a larger file (or an endless one) is refused, not held.
    const QByteArray content = file.read(kLongestAdFile + 1);
    // A file of exactly 1048576 bytes passes; the extra byte asked for above is what reveals a
    // longer one.
    if (content.size() > kLongestAdFile)
        return LaunchError{"the ad file " + path + " holds more than 1 MiB"};
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(content, &parseError);
    // This catches text that does not parse as well as valid JSON of another kind, such as an
    // array. An empty file ends here too.
    if (!json.isObject())
        return LaunchError{"the ad file " + path +
                           " is not a JSON object: " + parseError.errorString()};
    AdFile ad;
    // Pointers to members let one loop fill all the text fields. A new text key needs a field in
    // AdFile, a row here and a mention in launchUsage().
    const std::map<QString, std::optional<QString> AdFile::*> texts = {
        {"title", &AdFile::title},       {"body", &AdFile::body},
        {"price", &AdFile::price},       {"location", &AdFile::location},
        {"category", &AdFile::category}, {"subCategory", &AdFile::subCategory},
    };
    const QJsonObject object = json.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The one key that is not text is handled before the table lookup, which would otherwise
        // report it as unknown.
        if (it.key() == "sameAsCity") {
            if (!it.value().isBool())
                return LaunchError{"in " + path + ": \"sameAsCity\" must be true or false"};
            ad.sameAsCity = it.value().toBool();
            continue;
        }
        const auto field = texts.find(it.key());
        if (field == texts.end())
            return LaunchError{"in " + path + ": unknown key \"" + it.key() + "\""};
        // Numbers and null are refused as well: a price has to be written "25", not 25. An empty
        // string is accepted and counts as given, unlike an absent key.
        if (!it.value().isString())
            return LaunchError{"in " + path + ": \"" + it.key() + "\" must be a string"};
        ad.*(field->second) = it.value().toString();
    }
    return ad;
}

// A whole number option and the range it must fall in.
struct NumberRule {
    int lowest;
    int highest;
};

// An empty result means the value is good. Both ends of the range are allowed, so with kPause "0"
// passes, while with kTimeout it is refused as outside 1 to 86400. The number itself is not handed
// back; callers convert the text again or keep it as text.
std::optional<LaunchError> checkNumber(const QString& option, const QString& value,
                                       NumberRule rule) {
    bool ok = false;
    const int number = value.toInt(&ok);
    // Text such as "2.5", an empty value or a number too large for int all fail here, before the
    // range is looked at.
    if (!ok)
        return LaunchError{option + " needs a whole number, not \"" + value + "\""};
    if (number < rule.lowest || number > rule.highest)
        return LaunchError{option + " needs a number from " + QString::number(rule.lowest) +
                           " to " + QString::number(rule.highest) + ", not \"" + value + "\""};
    return std::nullopt;
}

// 32767 is the largest std::int16_t, the type in which OfficeWorker::open() takes its sheet
// number.
constexpr NumberRule kPlacementNumber{1, 32767};
constexpr NumberRule kAdColumn{1, kLastSheetColumn};
constexpr NumberRule kTimeout{1, 86400};
// Zero is allowed here, unlike for the timeout, because it means no wait between postings.
constexpr NumberRule kPause{0, 86400};

} // namespace

AdDefaults adDefaultsOf(const AdFile& ad) {
    const auto text = [](const std::optional<QString>& value) {
        return value ? value->toStdString() : std::string();
    };
    return {{.title = text(ad.title),
             .price = text(ad.price),
             .text = text(ad.body),
             .location = text(ad.location),
             .category = text(ad.category),
             .subCategory = text(ad.subCategory)},
            ad.sameAsCity.value_or(false)};
}

std::variant<Flow, QString> readFlow(const QString& value) {
    const std::string name = value.toStdString();
    const auto builtin = builtinFlowText(name);
    FlowLoad load = builtin ? parseFlow(*builtin, name + ".yaml") : loadFlowFile(name);
    // Placeholders may name the workbook's headings: --check and each row judge those.
    if (const auto* errors = std::get_if<std::vector<FlowError>>(&load)) {
        QString told = value + ":";
        for (const FlowError& error : *errors)
            told += "\n  " + QString::fromStdString(error.text());
        return told;
    }
    Flow flow = std::get<Flow>(std::move(load));
    return flow;
}

QString homePageOf(const QString& homePage, bool homePageGiven, const Flow& flow) {
    if (homePageGiven || flow.homePage.empty())
        return homePage;
    return QString::fromStdString(flow.homePage);
}

QString homePageOf(const LaunchOptions& options) {
    return homePageOf(options.homePage, options.homePageGiven, options.flow);
}

namespace {

// What an option does with its value (empty for a switch); a problem stops the parse.
using Apply = std::function<std::optional<LaunchError>(LaunchOptions&, const QString& option,
                                                       const QString& value)>;

// Asked for an answer instead of a run.
enum class Answer { None, Help, Version };

struct LaunchOption {
    QString name;
    // What --help shows for its value; none for a switch.
    QString value;
    // Rows whose text is empty share the next row's in --help.
    std::string text;
    Apply apply;
    Answer answer = Answer::None;
    // Accepted as well, not shown.
    QString alias = {};
};

Apply setFlag(bool LaunchOptions::*field) {
    return [field](LaunchOptions& options, const QString&, const QString&) {
        options.*field = true;
        return std::optional<LaunchError>();
    };
}

Apply placementNumber(std::optional<QString> LaunchOptions::*field) {
    return [field](LaunchOptions& options, const QString& option, const QString& value) {
        auto error = checkNumber(option, value, kPlacementNumber);
        if (!error)
            options.*field = value;
        return error;
    };
}

Apply duration(std::chrono::seconds LaunchOptions::*field, NumberRule rule) {
    return [field, rule](LaunchOptions& options, const QString& option, const QString& value) {
        auto error = checkNumber(option, value, rule);
        if (!error)
            options.*field = std::chrono::seconds(value.toInt());
        return error;
    };
}

Apply path(std::optional<QString> LaunchOptions::*field) {
    return [field](LaunchOptions& options, const QString& option,
                   const QString& value) -> std::optional<LaunchError> {
        if (value.isEmpty())
            return LaunchError{option + " needs a file name"};
        options.*field = value;
        return std::nullopt;
    };
}

Apply adColumn(AdField field) {
    return [field](LaunchOptions& options, const QString& option, const QString& value) {
        auto error = checkNumber(option, value, kAdColumn);
        if (!error)
            options.adColumns.set(field, static_cast<std::int16_t>(value.toInt()));
        return error;
    };
}

std::optional<LaunchError> setHomePage(LaunchOptions& options, const QString&,
                                       const QString& value) {
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
        return LaunchError{"--home-page needs an http or https address, not \"" + value + "\""};
    options.homePage = value;
    options.homePageGiven = true;
    return std::nullopt;
}

std::optional<LaunchError> setFlow(LaunchOptions& options, const QString&, const QString& value) {
    auto flow = readFlow(value);
    if (const auto* problem = std::get_if<QString>(&flow))
        return LaunchError{"--flow " + *problem, false};
    options.flow = std::get<Flow>(std::move(flow));
    options.flowGiven = value;
    return std::nullopt;
}

std::optional<LaunchError> setWorkbook(LaunchOptions& options, const QString&,
                                       const QString& value) {
    if (!QFile::exists(value))
        return LaunchError{"no such workbook: " + value};
    options.workbook = value;
    return std::nullopt;
}

std::optional<LaunchError> setAd(LaunchOptions& options, const QString&, const QString& value) {
    auto ad = readAdFile(value);
    if (auto* error = std::get_if<LaunchError>(&ad))
        return *error;
    options.ad = std::get<AdFile>(ad);
    return std::nullopt;
}

std::optional<LaunchError> setOnFailure(LaunchOptions& options, const QString&,
                                        const QString& value) {
    if (value != "next" && value != "stop")
        return LaunchError{"--on-failure needs next or stop, not \"" + value + "\""};
    options.onFailure = value == "stop" ? OnFailure::Stop : OnFailure::NextRow;
    return std::nullopt;
}

// One of the tasks that keep the postings alive; one a run.
auto setTask(FlowTask task) {
    return [task](LaunchOptions& options, const QString& given,
                  const QString&) -> std::optional<LaunchError> {
        if (options.task != FlowTask::Post && options.task != task)
            return LaunchError{given + " is one task, and a run does one"};
        options.task = task;
        return std::nullopt;
    };
}

// Every option, in the order --help lists them.
const std::vector<LaunchOption>& launchTable() {
    static const std::vector<LaunchOption> table = [] {
        using L = LaunchOptions;
        std::vector<LaunchOption> rows = {
            {"--home-page", "URL",
             "the classifieds site's home page (default: the flow's, else "
             "http://127.0.0.1:8080/)",
             setHomePage},
            {"--flow", "NAME|FILE",
             "the posting pages to walk: a shipped flow (classic, the default) or a flow file of "
             "your own, whose problems are told with their line and column; it wins over the "
             "window's choice for this run",
             setFlow},
            {"--ad", "FILE",
             "fill the ad from a JSON object of at most 1 MiB with the optional keys \"title\", "
             "\"body\", \"price\", \"location\", \"category\", \"subCategory\" (strings) and "
             "\"sameAsCity\" (true or false)",
             setAd},
            {"--workbook", "PATH", "the workbook with one posting per row", setWorkbook},
            {"--sheet", "N", "its sheet number (1 for the first, and unless given)",
             placementNumber(&L::sheet)},
            {"--start-row", "N", "the row of the first posting (1 or more)",
             placementNumber(&L::startRow)},
            {"--city-column", "N", "the column of the \"Region > City\" cells (1 for A)",
             placementNumber(&L::cityColumn)},
            {"--email-column", "N", "the column of the e-mail addresses (1 for A)",
             placementNumber(&L::emailColumn)},
        };
        for (const AdFieldName& name : kAdFieldNames)
            rows.push_back(
                {QString::fromUtf8(name.option.data(), static_cast<qsizetype>(name.option.size())),
                 "N", "", adColumn(name.field)});
        rows.back().text =
            "the column that gives each row its own field, its pictures (paths separated by "
            "\";\") or receives its outcome; without them, a headings row above the start row "
            "names them (Title, Price, Text, Location, Category, Sub Category, Pictures, Status)";
        const std::vector<LaunchOption> rest = {
            {"--check", "",
             "go through the rows without the site: print one line per problem, then how many "
             "rows were checked; exit 0 when there is no problem, 3 otherwise",
             setFlag(&L::check)},
            {"--start", "", "press Start Placement once the window is up", setFlag(&L::start)},
            {"--auto", "",
             "start each posting by itself, row after row, until the first row without a city; "
             "messages go to standard error",
             setFlag(&L::autoPost)},
            {"--exit-when-done", "",
             "with --auto: close the window (saving the workbook) when the batch ends; exit 0 "
             "when every row was published or skipped, 3 when a row failed, 1 when the workbook "
             "or the office failed",
             setFlag(&L::exitWhenDone)},
            {"--step-timeout", "SECONDS", "how long a step waits for its page (default 60)",
             duration(&L::stepTimeout, kTimeout)},
            {"--on-failure", "next|stop",
             "with --auto: after a failed row go on with the next one (default) or end the batch",
             setOnFailure},
            {"--evidence-dir", "DIR",
             "where a failed row's picture and page go (default a folder beside the record)",
             path(&L::evidenceDir)},
            {"--record", "FILE",
             "the run record, one JSON line per row (default the workbook's path with "
             ".quillmoor.jsonl added)",
             path(&L::record)},
            {"--resume", "",
             "with --auto: skip the rows the record lists as published, and those a run may have "
             "published unconfirmed (it ended between the press that publishes and the "
             "confirmation, or gave up waiting for the confirmation)",
             setFlag(&L::resume)},
            {"--repost-unconfirmed", "", "with --resume: post those unconfirmed rows again",
             setFlag(&L::repostUnconfirmed)},
            {"--retry-failed", "",
             "with --auto: post again exactly the rows whose last outcome in the record is a "
             "failure, in row order, and nothing else",
             setFlag(&L::retryFailed)},
            {"--renew-due", "",
             "with --auto: renew each posting of the rows whose last publish or renewal is older "
             "than the flow's \"renew after\", rather than post",
             setTask(FlowTask::Renew)},
            {"--update-changed", "",
             "with --auto: edit each posting of the rows whose values the flow fills in changed "
             "since it was published or last updated, rather than post",
             setTask(FlowTask::Edit)},
            {"--delete-marked", "",
             "with --auto: delete each posting of the rows whose Delete column says yes, rather "
             "than post",
             setTask(FlowTask::Delete)},
            {"--record-flow", "FILE",
             "once the workbook is placed, record the flow of the site's pages into FILE while "
             "you post the start row by hand; the file is written when the recording stops "
             "(Stop Recording, or the window closing)",
             path(&L::recordFlow)},
            {"--rehearse", "",
             "with --auto: walk each row through the flow up to the press that would publish, "
             "keep a picture and the HTML of each page reached, publish nothing, write no record "
             "and leave the workbook as it was; print a report line per row; exit 0 when every "
             "row reached that press, 3 otherwise",
             setFlag(&L::rehearse)},
            {"--pause", "SECONDS", "with --auto: wait between postings (default 0)",
             duration(&L::pause, kPause)},
            {"--no-splash", "", "open the main window at once", setFlag(&L::noSplash)},
            {"--verbose", "",
             "also print the browser engine's and the toolkit's own messages on standard error "
             "(as does a QT_LOGGING_RULES of your own)",
             setFlag(&L::verbose)},
            {"--help", "", "print this text and exit", {}, Answer::Help, "-h"},
            {"--version", "", "print the version and exit", {}, Answer::Version},
        };
        rows.insert(rows.end(), rest.begin(), rest.end());
        return rows;
    }();
    return table;
}

} // namespace

std::vector<cli::HelpRow> launchHelpRows() {
    std::vector<cli::HelpRow> rows;
    std::string term;
    for (const LaunchOption& option : launchTable()) {
        if (!term.empty())
            term += ", ";
        term += option.name.toStdString();
        if (!option.value.isEmpty())
            term += " " + option.value.toStdString();
        if (option.text.empty())
            continue;
        rows.push_back({std::move(term), option.text});
        term.clear();
    }
    return rows;
}

QString launchUsage() {
    constexpr std::size_t kTextColumn = 25;
    return "usage: quillmoor [OPTIONS]\n\n" +
           QString::fromStdString(cli::helpRows(launchHelpRows(), kTextColumn));
}

LaunchParse parseLaunchOptions(const QStringList& arguments) {
    LaunchOptions options;
    const auto& table = launchTable();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& given = arguments[i];
        const auto row = std::ranges::find_if(table, [&](const LaunchOption& option) {
            return option.name == given || (!option.alias.isEmpty() && option.alias == given);
        });
        if (row == table.end())
            return LaunchError{"unknown option " + given};
        if (row->answer == Answer::Help)
            return HelpRequested{};
        if (row->answer == Answer::Version)
            return VersionRequested{};
        QString value;
        if (!row->value.isEmpty()) {
            if (i + 1 >= arguments.size())
                return LaunchError{given + " needs a value"};
            value = arguments[++i];
        }
        if (auto error = row->apply(options, given, value))
            return *error;
    }
    const std::pair<bool, const char*> unattendedOnly[] = {
        {options.exitWhenDone, "--exit-when-done"},
        {options.resume, "--resume"},
        {options.rehearse, "--rehearse"},
        {options.retryFailed, "--retry-failed"},
        {options.pause.count() > 0, "--pause"},
        {options.task != FlowTask::Post, "a task (--renew-due, --update-changed, --delete-marked)"},
    };
    for (const auto& [given, option] : unattendedOnly)
        if (given && !options.autoPost)
            return LaunchError{QString(option) + " goes with --auto"};
    if (options.rehearse && options.retryFailed)
        return LaunchError{"--rehearse walks every row: it does not go with --retry-failed"};
    if (options.rehearse && options.resume)
        return LaunchError{"--rehearse walks every row: it does not go with --resume"};
    if (options.repostUnconfirmed && !options.resume)
        return LaunchError{"--repost-unconfirmed goes with --resume"};
    if (options.task != FlowTask::Post && (options.resume || options.retryFailed))
        return LaunchError{"a task takes the rows whose postings are out: it does not go with " +
                           QString(options.resume ? "--resume" : "--retry-failed")};
    if (options.recordFlow && (options.autoPost || options.check))
        return LaunchError{"--record-flow records a posting made by hand: it does not go with " +
                           QString(options.autoPost ? "--auto" : "--check")};
    if (options.check && !options.workbook)
        return LaunchError{"--check needs --workbook"};
    if (options.check && options.autoPost)
        return LaunchError{"--check opens no site: it does not go with --auto"};
    // A workbook named without its sheet is read from its first.
    if (options.workbook && !options.sheet)
        options.sheet = "1";
    return options;
}

} // namespace quillmoor
