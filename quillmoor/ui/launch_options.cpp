#include "launch_options.h"

#include "builtin_flows.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>

namespace quillmoor {
namespace {

std::variant<AdFile, LaunchError> readAdFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LaunchError{"cannot read the ad file " + path + ": " + file.errorString()};
    // Read one byte past the bound: a larger file (or an endless one) is refused, not held.
    const QByteArray content = file.read(kLongestAdFile + 1);
    if (content.size() > kLongestAdFile)
        return LaunchError{"the ad file " + path + " holds more than 1 MiB"};
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(content, &parseError);
    if (!json.isObject())
        return LaunchError{"the ad file " + path +
                           " is not a JSON object: " + parseError.errorString()};
    AdFile ad;
    const std::map<QString, std::optional<QString> AdFile::*> texts = {
        {"title", &AdFile::title},       {"body", &AdFile::body},
        {"price", &AdFile::price},       {"location", &AdFile::location},
        {"category", &AdFile::category}, {"subCategory", &AdFile::subCategory},
    };
    const QJsonObject object = json.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "sameAsCity") {
            if (!it.value().isBool())
                return LaunchError{"in " + path + ": \"sameAsCity\" must be true or false"};
            ad.sameAsCity = it.value().toBool();
            continue;
        }
        const auto field = texts.find(it.key());
        if (field == texts.end())
            return LaunchError{"in " + path + ": unknown key \"" + it.key() + "\""};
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

std::optional<LaunchError> checkNumber(const QString& option, const QString& value,
                                       NumberRule rule) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return LaunchError{option + " needs a whole number, not \"" + value + "\""};
    if (number < rule.lowest || number > rule.highest)
        return LaunchError{option + " needs a number from " + QString::number(rule.lowest) +
                           " to " + QString::number(rule.highest) + ", not \"" + value + "\""};
    return std::nullopt;
}

constexpr NumberRule kPlacementNumber{1, 32767};
constexpr NumberRule kAdColumn{1, kLastSheetColumn};
constexpr NumberRule kTimeout{1, 86400};
constexpr NumberRule kPause{0, 86400};

} // namespace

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

QString launchUsage() {
    return "usage: quillmoor [OPTIONS]\n"
           "\n"
           "  --home-page URL        the classifieds site's home page (default: the flow's,\n"
           "                         else http://127.0.0.1:8080/)\n"
           "  --flow NAME|FILE       the posting pages to walk: a shipped flow (classic, the\n"
           "                         default) or a flow file of your own; it wins over the\n"
           "                         window's choice for this run\n"
           "  --ad FILE              fill the ad from a JSON file (at most 1 MiB): {\"title\",\n"
           "                         \"body\", \"price\", \"location\", \"sameAsCity\", "
           "\"category\",\n"
           "                         \"subCategory\"}\n"
           "  --workbook PATH        the workbook with one posting per row\n"
           "  --sheet N              its sheet number (1 for the first)\n"
           "  --start-row N          the row of the first posting (1 or more)\n"
           "  --city-column N        the column of the \"Region > City\" cells (1 for A)\n"
           "  --email-column N       the column of the e-mail addresses (1 for A)\n"
           "  --title-column N, --price-column N, --text-column N, --location-column N,\n"
           "  --category-column N, --sub-category-column N, --pictures-column N,\n"
           "  --status-column N      the column that gives each row its own field, its\n"
           "                         pictures (paths separated by \";\") or receives its\n"
           "                         outcome; without them, a headings row above the start\n"
           "                         row names them (Title, Price, Text, Location, Category,\n"
           "                         Sub Category, Pictures, Status)\n"
           "  --check                go through the rows without the site: print one line\n"
           "                         per problem, then how many rows were checked; exit 0\n"
           "                         when there is no problem, 3 otherwise\n"
           "  --start                press Start Placement once the window is up\n"
           "  --auto                 start each posting by itself, row after row, until the\n"
           "                         first row without a city; messages go to standard error\n"
           "  --exit-when-done       with --auto: close the window (saving the workbook) when\n"
           "                         the batch ends; exit 0 when every row was published or\n"
           "                         skipped, 3 when a row failed, 1 when the workbook or the\n"
           "                         office failed\n"
           "  --step-timeout SECONDS how long a step waits for its page (default 60)\n"
           "  --on-failure next|stop with --auto: after a failed row go on with the next one\n"
           "                         (default) or end the batch\n"
           "  --evidence-dir DIR     where a failed row's picture and page go (default a folder\n"
           "                         beside the record)\n"
           "  --record FILE          the run record, one JSON line per row (default the\n"
           "                         workbook's path with .quillmoor.jsonl added)\n"
           "  --resume               with --auto: skip the rows the record lists as published,\n"
           "                         and those a run may have published unconfirmed (it\n"
           "                         ended between the press that publishes and the\n"
           "                         confirmation)\n"
           "  --repost-unconfirmed   with --resume: post those unconfirmed rows again\n"
           "  --retry-failed         with --auto: post again exactly the rows whose last\n"
           "                         outcome in the record is a failure, in order\n"
           "  --rehearse             with --auto: walk each row through the flow up to the\n"
           "                         press that would publish, keep a picture and the page\n"
           "                         of each page reached, publish nothing and leave the\n"
           "                         workbook as it was; print a report per row; exit 0\n"
           "                         when every row reached that press, 3 otherwise\n"
           "  --pause SECONDS        with --auto: wait between postings (default 0)\n"
           "  --no-splash            open the main window at once\n"
           "  --help                 this text\n"
           "  --version              the version\n";
}

LaunchParse parseLaunchOptions(const QStringList& arguments) {
    LaunchOptions options;
    const std::map<QString, bool LaunchOptions::*> flags = {
        {"--start", &LaunchOptions::start},
        {"--auto", &LaunchOptions::autoPost},
        {"--exit-when-done", &LaunchOptions::exitWhenDone},
        {"--no-splash", &LaunchOptions::noSplash},
        {"--resume", &LaunchOptions::resume},
        {"--repost-unconfirmed", &LaunchOptions::repostUnconfirmed},
        {"--check", &LaunchOptions::check},
        {"--rehearse", &LaunchOptions::rehearse},
        {"--retry-failed", &LaunchOptions::retryFailed},
    };
    const std::map<QString, std::optional<QString> LaunchOptions::*> placementNumbers = {
        {"--sheet", &LaunchOptions::sheet},
        {"--start-row", &LaunchOptions::startRow},
        {"--city-column", &LaunchOptions::cityColumn},
        {"--email-column", &LaunchOptions::emailColumn},
    };
    const std::map<QString, std::pair<std::chrono::seconds LaunchOptions::*, NumberRule>>
        durations = {
            {"--step-timeout", {&LaunchOptions::stepTimeout, kTimeout}},
            {"--pause", {&LaunchOptions::pause, kPause}},
        };
    const std::map<QString, std::optional<QString> LaunchOptions::*> paths = {
        {"--record", &LaunchOptions::record},
        {"--evidence-dir", &LaunchOptions::evidenceDir},
    };
    const std::map<QString, std::function<std::optional<LaunchError>(const QString&)>> others = {
        {"--home-page",
         [&](const QString& value) -> std::optional<LaunchError> {
             const QUrl url(value, QUrl::StrictMode);
             if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
                 return LaunchError{"--home-page needs an http or https address, not \"" + value +
                                    "\""};
             options.homePage = value;
             options.homePageGiven = true;
             return std::nullopt;
         }},
        {"--flow",
         [&](const QString& value) -> std::optional<LaunchError> {
             auto flow = readFlow(value);
             if (const auto* problem = std::get_if<QString>(&flow))
                 return LaunchError{"--flow " + *problem};
             options.flow = std::get<Flow>(std::move(flow));
             options.flowGiven = value;
             return std::nullopt;
         }},
        {"--workbook",
         [&](const QString& value) -> std::optional<LaunchError> {
             if (!QFile::exists(value))
                 return LaunchError{"no such workbook: " + value};
             options.workbook = value;
             return std::nullopt;
         }},
        {"--ad",
         [&](const QString& value) -> std::optional<LaunchError> {
             auto ad = readAdFile(value);
             if (auto* error = std::get_if<LaunchError>(&ad))
                 return *error;
             options.ad = std::get<AdFile>(ad);
             return std::nullopt;
         }},
        {"--on-failure",
         [&](const QString& value) -> std::optional<LaunchError> {
             if (value != "next" && value != "stop")
                 return LaunchError{"--on-failure needs next or stop, not \"" + value + "\""};
             options.onFailure = value == "stop" ? OnFailure::Stop : OnFailure::NextRow;
             return std::nullopt;
         }},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == "--help" || option == "-h")
            return HelpRequested{};
        if (option == "--version")
            return VersionRequested{};
        if (const auto flag = flags.find(option); flag != flags.end()) {
            options.*(flag->second) = true;
            continue;
        }
        const auto adColumn =
            std::ranges::find(kAdFieldNames, option.toStdString(), &AdFieldName::option);
        const bool takesValue = placementNumbers.contains(option) || durations.contains(option) ||
                                paths.contains(option) || others.contains(option) ||
                                adColumn != std::end(kAdFieldNames);
        if (!takesValue)
            return LaunchError{"unknown option " + option};
        if (i + 1 >= arguments.size())
            return LaunchError{option + " needs a value"};
        const QString value = arguments[++i];
        if (const auto number = placementNumbers.find(option); number != placementNumbers.end()) {
            if (auto error = checkNumber(option, value, kPlacementNumber))
                return *error;
            options.*(number->second) = value;
        } else if (adColumn != std::end(kAdFieldNames)) {
            if (auto error = checkNumber(option, value, kAdColumn))
                return *error;
            options.adColumns.set(adColumn->field, static_cast<std::int16_t>(value.toInt()));
        } else if (const auto duration = durations.find(option); duration != durations.end()) {
            const auto& [field, rule] = duration->second;
            if (auto error = checkNumber(option, value, rule))
                return *error;
            options.*field = std::chrono::seconds(value.toInt());
        } else if (const auto path = paths.find(option); path != paths.end()) {
            if (value.isEmpty())
                return LaunchError{option + " needs a file name"};
            options.*(path->second) = value;
        } else if (auto error = others.at(option)(value)) {
            return *error;
        }
    }
    const std::pair<bool, const char*> unattendedOnly[] = {
        {options.exitWhenDone, "--exit-when-done"}, {options.resume, "--resume"},
        {options.rehearse, "--rehearse"},           {options.retryFailed, "--retry-failed"},
        {options.pause.count() > 0, "--pause"},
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
    if (options.check && !options.workbook)
        return LaunchError{"--check needs --workbook"};
    if (options.check && options.autoPost)
        return LaunchError{"--check opens no site: it does not go with --auto"};
    return options;
}

} // namespace quillmoor
