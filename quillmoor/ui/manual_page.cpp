#include "cli/help_rows.h"
#include "launch_options.h"

// The manual page's options, from the table that parses them (packaging/ runs it).
int main(int argc, char** argv) {
    return cli::writeManualPage(argc, argv, cli::manualRows(quillmoor::launchHelpRows()));
}
