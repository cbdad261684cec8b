/*
 * Passes the arguments after the program name to run.
 */
#include "commands.h"

#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return quarto::cli::run(args);
}
