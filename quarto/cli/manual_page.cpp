#include "commands.h"

// The manual page's commands, from the table that runs them (packaging/ runs it).
int main(int argc, char** argv) {
    return cli::writeManualPage(argc, argv, cli::manualRows(quarto::cli::helpRows()));
}
