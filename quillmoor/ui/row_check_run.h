#pragma once

#include "launch_options.h"
#include "spreadsheet.h"

namespace quillmoor {

// Exit codes of --check.
inline constexpr int kCheckClean = 0;
inline constexpr int kCheckWorkbookFailed = 1;
inline constexpr int kCheckUsage = 2;
inline constexpr int kCheckFoundProblems = 3;

// --check: opens the workbook, finds its per-row columns as Start Placement
// does, and prints one line per problem a batch would meet to standard output.
int runRowCheck(const LaunchOptions& options, SpreadsheetEngine& engine);

} // namespace quillmoor
