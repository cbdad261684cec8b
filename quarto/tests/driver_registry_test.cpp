// The drivers section of odbcinst.ini through the real installer, in a
// sandbox of its own for each case.
#include "driver_registry.h"
#include "odbc_sandbox.h"

#include <gtest/gtest.h>

namespace quarto {
namespace {

using odbc::SetupRegistration;
using Outcome = SetupRegistration::Outcome;
using testing::OdbcSandbox;

const std::string kSetup = "/opt/quarto/libquarto-odbc-setup.so";

std::string sqliteSection() {
    return std::string("[SQLite3]\nDriver=") + QUARTO_SQLITE_DRIVER + "\n";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(DriverRegistry, RegisterDriverSetupWritesOnlyWhatItReports) {
    const std::string sqlite = QUARTO_SQLITE_DRIVER;
    const struct {
        const char* what;
        std::string ini;
        std::string driver;
        std::string target;
        Outcome outcome;
        std::string library;
        // A section the file then holds whole; "" when it is left as it was.
        std::string section;
    } rows[] = {
        {"under another name", sqliteSection(), "SQLite3", "Microsoft Access Driver (*.Mdb)",
         Outcome::Registered, sqlite,
         "[Microsoft Access Driver (*.Mdb)]\nDriver=" + sqlite + "\nSetup=" + kSetup + "\n"},
        {"under its own name", sqliteSection(), "SQLite3", "SQLite3", Outcome::Registered, sqlite,
         "[SQLite3]\nDriver=" + sqlite + "\nSetup=" + kSetup + "\n"},
        {"a driver not installed", sqliteSection(), "NoSuchDriver", "Other", Outcome::NotInstalled,
         "", ""},
        {"a driver with an empty Driver entry", sqliteSection() + "[Hollow]\nDriver=\n", "Hollow",
         "Other", Outcome::NotInstalled, "", ""},
        {"a section the installer refuses", sqliteSection(), "SQLite3", "", Outcome::NotWritten, "",
         ""},
    };
    // unixODBC goes on with the odbcinst.ini folder it first saw in a process
    // (a second sandbox's writes failed with installer error 11): one sandbox,
    // its file written afresh for each case.
    OdbcSandbox sandbox("");
    for (const auto& row : rows) {
        sandbox.write("odbcinst.ini", row.ini);
        const SetupRegistration registered =
            odbc::registerDriverSetup(row.driver, row.target, kSetup);
        const std::string ini = sandbox.read(sandbox.folder / "odbcinst.ini");
        EXPECT_EQ(registered.outcome, row.outcome) << row.what;
        EXPECT_EQ(registered.library, row.library) << row.what;
        if (row.section.empty()) {
            EXPECT_EQ(ini, row.ini) << row.what;
        } else {
            EXPECT_NE(ini.find(row.section), std::string::npos) << row.what << ":\n" << ini;
            // The driver's own section keeps its one Driver entry.
            EXPECT_EQ(occurrences(ini, "Driver=" + sqlite), row.target == row.driver ? 1u : 2u)
                << row.what << ":\n"
                << ini;
        }
        if (row.outcome == Outcome::NotWritten)
            EXPECT_EQ(registered.error.rfind("installer error ", 0), 0u) << registered.error;
        else
            EXPECT_EQ(registered.error, "") << row.what;
    }
}

TEST(DriverRegistry, InstalledDriversAreTheSectionsOfTheFile) {
    OdbcSandbox sandbox(testing::testDriverSections());
    EXPECT_EQ(odbc::installedDrivers(), (std::set<std::string>{"Microsoft Access Driver (*.Mdb)",
                                                               "PostgreSQL Unicode", "SQLite3"}));
}

} // namespace
} // namespace quarto
