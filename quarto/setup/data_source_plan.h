#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarto::setup {

struct IniEntry {
    std::string key;
    std::string value;

    bool operator==(const IniEntry&) const = default;
};

// A refusal, with the installer error code to post.
struct SetupError {
    int installerCode;
    std::string message;
};

// What one data source's section gets: its name and the keys written under it.
struct DataSourcePlan {
    std::string name;
    std::vector<IniEntry> entries;
    bool holdsPassword = false;
};

// Keywords match regardless of ASCII case.
bool SameKeyword(std::string_view a, std::string_view b);

// Splits an installer attribute list ("KEY=VALUE" entries, each ended by a NUL,
// the list by one more) into trimmed keys and values.
std::vector<IniEntry> ParseAttributeList(const char* list);

// Whether a driver library reads its database file from `Database` rather than
// `DBQ` (Debian's SQLite drivers do).
bool ReadsDatabaseKeyword(std::string_view driverLibrary);

// The entries to write for `attributes`: DSN names the section and is not
// repeated, empty values are left out, DBQ is also written as `Database` for a
// driver that reads only that. Line breaks would start new sections or keys in
// the ini file, and a "KEY=VALUE" line longer than the file holds would be cut,
// so both are refused.
DataSourcePlan PlanDataSource(const std::vector<IniEntry>& attributes,
                              std::string_view driverLibrary);

} // namespace quarto::setup
