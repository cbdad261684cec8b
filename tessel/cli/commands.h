#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessel::cli {

// Bad arguments: the command prints usage and exits 2.
struct UsageError {
    std::string message;
};

// Runs one command line (without the program name) and returns the exit code.
int run(std::span<const std::string_view> args);

} // namespace tessel::cli
