#include "launch_options.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <map>

namespace quillmoor {
namespace {

std::variant<AdFile, LaunchError> readAdFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LaunchError{"cannot read the ad file " + path + ": " + file.errorString()};
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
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

bool isWholeNumber(const QString& text) {
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

} // namespace

QString launchUsage() {
    return "usage: quillmoor [OPTIONS]\n"
           "\n"
           "  --home-page URL        the classifieds site's home page (default "
           "http://127.0.0.1:8080/)\n"
           "  --ad FILE              fill the ad from a JSON file: {\"title\", \"body\", "
           "\"price\",\n"
           "                         \"location\", \"sameAsCity\", \"category\", \"subCategory\"}\n"
           "  --workbook PATH        the workbook with one posting per row\n"
           "  --sheet N              its sheet number (1 for the first)\n"
           "  --start-row N          the row of the first posting\n"
           "  --city-column N        the column of the \"Region > City\" cells\n"
           "  --email-column N       the column of the e-mail addresses\n"
           "  --start                press Start Placement once the window is up\n"
           "  --auto                 start each posting by itself, row after row, until the\n"
           "                         first row without a city; messages go to standard error\n"
           "  --exit-when-done       with --auto: close the window (saving the workbook) when\n"
           "                         the batch ends\n"
           "  --no-splash            open the main window at once\n"
           "  --help                 this text\n";
}

LaunchParse parseLaunchOptions(const QStringList& arguments) {
    LaunchOptions options;
    const std::map<QString, bool LaunchOptions::*> flags = {
        {"--start", &LaunchOptions::start},
        {"--auto", &LaunchOptions::autoPost},
        {"--exit-when-done", &LaunchOptions::exitWhenDone},
        {"--no-splash", &LaunchOptions::noSplash},
    };
    const std::map<QString, std::optional<QString> LaunchOptions::*> numbers = {
        {"--sheet", &LaunchOptions::sheet},
        {"--start-row", &LaunchOptions::startRow},
        {"--city-column", &LaunchOptions::cityColumn},
        {"--email-column", &LaunchOptions::emailColumn},
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == "--help" || option == "-h")
            return HelpRequested{};
        if (const auto flag = flags.find(option); flag != flags.end()) {
            options.*(flag->second) = true;
            continue;
        }
        const bool takesValue = numbers.contains(option) || option == "--home-page" ||
                                option == "--workbook" || option == "--ad";
        if (!takesValue)
            return LaunchError{"unknown option " + option};
        if (i + 1 >= arguments.size())
            return LaunchError{option + " needs a value"};
        const QString value = arguments[++i];
        if (const auto number = numbers.find(option); number != numbers.end()) {
            if (!isWholeNumber(value))
                return LaunchError{option + " needs a whole number, not \"" + value + "\""};
            options.*(number->second) = value;
        } else if (option == "--home-page") {
            const QUrl url(value, QUrl::StrictMode);
            if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
                return LaunchError{"--home-page needs an http or https address, not \"" + value +
                                   "\""};
            options.homePage = value;
        } else if (option == "--workbook") {
            if (!QFile::exists(value))
                return LaunchError{"no such workbook: " + value};
            options.workbook = value;
        } else if (option == "--ad") {
            auto ad = readAdFile(value);
            if (auto* error = std::get_if<LaunchError>(&ad))
                return *error;
            options.ad = std::get<AdFile>(ad);
        }
    }
    if (options.exitWhenDone && !options.autoPost)
        return LaunchError{"--exit-when-done goes with --auto"};
    return options;
}

} // namespace quillmoor
