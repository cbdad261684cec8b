#pragma once

#include "automation/automation_error.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::uno {

// The absolute, symlink-free name of the workbook file at `path` (relative
// names count from the working folder). Raises AutomationError when there is
// no name, nothing at that place, or something that is not a plain file.
std::string resolveWorkbookPath(const std::string& path);

// Why saving the workbook at `path` failed, as far as the file system tells;
// `detail` is the office's own report, for what it does not explain.
automation::AutomationError saveFailure(const std::string& path, const std::string& detail);
// The same for a step of our own, `step`, that failed with the errno value `error`.
automation::AutomationError saveStepFailure(const std::string& path, std::string_view step,
                                            int error);
// The same for a new copy that came out not whole (`damage` says how), as
// when the disk ran full without the office saying so.
automation::AutomationError saveIncomplete(const std::string& path, const std::string& damage);
// Saving refused: the file `what` ("was changed by another program") since we
// last read or wrote it; `left` says what became of it.
automation::AutomationError saveChangedElsewhere(const std::string& path, std::string_view what,
                                                 std::string_view left);

// What the office program folder lacks for this process to speak to an office
// (its bootstrap file and API type library), or nothing when all is there.
std::optional<std::string> missingOfficeFiles(const std::string& programDir);

} // namespace quillmoor::uno
