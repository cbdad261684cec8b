#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quillmoor {

// The advertisement as an --ad file gives it; absent keys leave a field as it is.
struct AdFile {
    std::optional<QString> title, body, price, location, category, subCategory;
    std::optional<bool> sameAsCity;
};

struct LaunchOptions {
    QString homePage = "http://127.0.0.1:8080/";
    std::optional<AdFile> ad;
    std::optional<QString> workbook, sheet, startRow, cityColumn, emailColumn;
    bool start = false;
    bool autoPost = false;
    bool exitWhenDone = false;
    bool noSplash = false;
};

struct HelpRequested {};

struct LaunchError {
    QString message;
};

using LaunchParse = std::variant<LaunchOptions, HelpRequested, LaunchError>;

// `arguments` without the program name.
LaunchParse parseLaunchOptions(const QStringList& arguments);

QString launchUsage();

} // namespace quillmoor
