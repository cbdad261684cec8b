#pragma once

#include "cli/help_rows.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarto::cli {

// Bad arguments: the command prints the message and the usage, and exits 2.
struct UsageError {
    std::string message;
};

// Runs one command line (without the program name) and returns the exit code.
int run(std::span<const std::string_view> args);

// The commands as --help lists them, for the manual page.
std::vector<::cli::HelpRow> helpRows();

} // namespace quarto::cli
