#pragma once

#include <set>
#include <string>

namespace quarto::odbc {

// The drivers section of odbcinst.ini, through unixODBC's installer: what the
// commands read and write there besides the data sources.

// The names of the installed drivers.
std::set<std::string> installedDrivers();

// The installer's latest error, "installer error N: message", or a sentence
// saying it gave none.
std::string installerErrorText();

struct SetupRegistration {
    enum class Outcome { Registered, NotInstalled, NotWritten };
    Outcome outcome;
    // The Driver entry the section `target` holds now (when registered).
    std::string library;
    // The installer's reason (when not written).
    std::string error;
};

// Gives the section `target` the Driver entry of the installed driver
// `driver` and Setup=`setup`. When `target` is `driver` its Driver entry stays
// as it is; a driver with no Driver entry counts as not installed, and then
// nothing is written.
SetupRegistration registerDriverSetup(const std::string& driver, const std::string& target,
                                      const std::string& setup);

} // namespace quarto::odbc
