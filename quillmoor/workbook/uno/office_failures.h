#pragma once

#include "automation/automation_error.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmoor::uno {

// Every failure the office adapter reports, one function per kind: the host's
// error number and the words a message of its kind starts with live here, the
// caller gives what varies. Where a file is named, in quotes so that blanks at
// either end show, the caller's text goes on right after the name.

// 5: a colour number outside 0..16777215.
automation::AutomationError notAColour(std::int32_t colour);
// 9: no sheet at `position` among the workbook's `count`.
automation::AutomationError noSuchSheet(const std::string& path, std::int32_t count,
                                        std::int32_t position);
// 52: "Bad file name: " and why.
automation::AutomationError badFileName(std::string_view why);
// 53: nothing at `path`.
automation::AutomationError workbookNotFound(const std::string& path);
// 70: "Permission denied: " and what was refused; saving refused in particular.
automation::AutomationError permissionDenied(std::string_view what);
automation::AutomationError saveDenied(const std::string& path, std::string_view why);
// 70: `path` opens only with its password, which the adapter never has.
automation::AutomationError passwordProtected(const std::string& path);
// 75: `path` could not be read, reached or saved, or is not a plain file.
automation::AutomationError cannotRead(const std::string& path, int ioErrorCode);
automation::AutomationError cannotReach(const std::string& path, std::string_view reason);
automation::AutomationError cannotSave(const std::string& path, std::string_view rest);
automation::AutomationError notAFile(const std::string& path, std::string_view rest);
// 321: `path` is not a workbook the office opens and saves as itself.
automation::AutomationError invalidFileFormat(const std::string& path, std::string_view rest);
// 429: no office to work with. `rest` goes on from "Cannot start the
// spreadsheet application".
automation::AutomationError cannotStartOffice(std::string_view rest);
automation::AutomationError runtimeNotLoaded(const std::string& programDir,
                                             std::string_view message);
automation::AutomationError cannotReachOffice(std::string description);
// 462: the office went away, or took the workbook at `path` with it.
automation::AutomationError officeGone(std::string_view message);
automation::AutomationError workbookGone(const std::string& path,
                                         const automation::AutomationError& gone);
// 462: the office did not answer a call within `limit` and counts as gone.
automation::AutomationError officeHung(std::chrono::milliseconds limit);
// 1004: the office refused; `path` could not be opened; a cell cannot be used.
automation::AutomationError officeError(std::string_view message);
automation::AutomationError cannotOpen(const std::string& path, std::string_view why);
automation::AutomationError cellError(std::int16_t row, std::int16_t column, std::string_view rest);

// `path` in quotes for messages.
std::string quotedName(const std::string& path);

} // namespace quillmoor::uno
