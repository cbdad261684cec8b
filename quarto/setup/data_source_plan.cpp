/*
 * Turns the attribute list handed to the setup library into a checked plan of what to write to the
 * ini file. ParseAttributeList splits the list into trimmed pairs, and PlanDataSource separates
 * the data source name from the other keywords, notes whether a password is among them and may add
 * a Database entry. Nothing is written here, and bad input throws SetupError, so a refused request
 * fails before a plan is returned.
 */
#include "data_source_plan.h"

#include "ini_line.h"

#include <odbcinst.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace quarto::setup {
namespace {

// Library names of drivers that take the database file from `Database`.
constexpr std::array<std::string_view, 2> kDatabaseKeywordDrivers = {"libsqlite3odbc",
                                                                     "libsqliteodbc"};

// Strips only blanks and tabs. Line breaks stay in the text, where refuseLineBreaks can find them.
std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A line break would end the entry early and let the rest stand as a line of its own in the ini
// file. The key is tested first, so the message that quotes it holds no break.
void refuseLineBreaks(const IniEntry& entry) {
    const auto hasBreak = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    if (hasBreak(entry.key))
        throw SetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE, "a keyword holds a line break"};
    if (hasBreak(entry.value))
        throw SetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE,
                         "the value of " + entry.key + " holds a line break"};
}

// The installer would write a longer value cut, with stray bytes after it.
void refuseOverlong(const IniEntry& entry) {
    const std::size_t most = IniValueMax(entry.key);
    if (entry.value.size() > most)
        throw SetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE,
                         "the value of " + entry.key + " is longer than the " +
                             std::to_string(most) + " bytes the ini file holds"};
}

} // namespace

// Folds ASCII letters only, so the result does not depend on the locale.
bool SameKeyword(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}

std::vector<IniEntry> ParseAttributeList(const char* list) {
    if (!list)
        throw SetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE, "no attribute list"};
    std::vector<IniEntry> entries;
    // Items lie back to back, each ended by a NUL, and an empty item ends the list:
    // "DSN=a\0DBQ=b\0\0" gives two entries. The caller must supply that final extra NUL.
    for (const char* item = list; *item != '\0'; item += std::strlen(item) + 1) {
        const std::string_view text(item);
        // Splits at the first equals sign, so a value may hold more of them: "Options=a=b" gives
        // the value "a=b".
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || trimBlanks(text.substr(0, equals)).empty())
            throw SetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE,
                             "an attribute is not of the form KEYWORD=VALUE"};
        entries.push_back(
            {trimBlanks(text.substr(0, equals)), trimBlanks(text.substr(equals + 1))});
    }
    return entries;
}

bool ReadsDatabaseKeyword(std::string_view driverLibrary) {
    const auto slash = driverLibrary.rfind('/');
    const std::string_view file =
        slash == std::string_view::npos ? driverLibrary : driverLibrary.substr(slash + 1);
    return std::any_of(kDatabaseKeywordDrivers.begin(), kDatabaseKeywordDrivers.end(),
                       [file](std::string_view prefix) {
                           // The name must end, or go on with a dot or hyphen, right after the
                           // prefix: "libsqliteodbc.so" and "libsqliteodbc-1.so" match,
                           // "libsqliteodbcx.so" does not.
                           return file.substr(0, prefix.size()) == prefix &&
                                  (file.size() == prefix.size() || file[prefix.size()] == '.' ||
                                   file[prefix.size()] == '-');
                       });
}

DataSourcePlan PlanDataSource(const std::vector<IniEntry>& attributes,
                              std::string_view driverLibrary) {
    DataSourcePlan plan;
    bool named = false;
    bool hasDatabase = false;
    std::string databaseFile;
    for (const IniEntry& entry : attributes) {
        refuseLineBreaks(entry);
        if (SameKeyword(entry.key, "DSN")) {
            // The first DSN wins even when it is empty, in which case the request is refused below
            // whatever a later one says.
            if (!named)
                plan.name = entry.value;
            named = true;
            continue;
        }
        // An empty value is dropped before the tests below, so an empty PWD does not mark the plan
        // as holding a password and an empty Database does not block the copy from DBQ.
        if (entry.value.empty())
            continue;
        if (SameKeyword(entry.key, "PWD") || SameKeyword(entry.key, "Password"))
            plan.holdsPassword = true;
        if (SameKeyword(entry.key, "Database"))
            hasDatabase = true;
        if (SameKeyword(entry.key, "DBQ"))
            databaseFile = entry.value;
        plan.entries.push_back(entry);
    }
    if (plan.name.empty())
        throw SetupError{ODBC_ERROR_INVALID_DSN, "no data source name (DSN) given"};
    // The DBQ entry stays in the plan and its value is added under Database as well, unless the
    // caller gave one. Of several DBQ values the last is taken.
    if (!databaseFile.empty() && !hasDatabase && ReadsDatabaseKeyword(driverLibrary))
        plan.entries.push_back({"Database", databaseFile});
    // Runs after the Database entry is added, because the limit is looked up by key and that entry
    // needs its own check.
    for (const IniEntry& entry : plan.entries)
        refuseOverlong(entry);
    return plan;
}

} // namespace quarto::setup
