/*
 * Builds the adapter's errors, each a HostError value paired with a message, and returns them, so
 * that raising one is left to the caller. Some functions pass automation::withDetail only the
 * detail, the others spell out the whole description. Punctuation differs between them: a text
 * named `rest` is appended with nothing in between, while other texts get their separator, and
 * sometimes the closing full stop, here.
 */
#include "office_failures.h"

namespace quillmoor::uno {

using automation::AutomationError;
using automation::HostError;

std::string quotedName(const std::string& path) {
    return "'" + path + "'";
}

AutomationError notAColour(std::int32_t colour) {
    // The number is only put into words here; the range test is the caller's. 16777215 is
    // 0xFFFFFF, the largest value of 24 bits.
    return automation::withDetail(HostError::InvalidProcedureCall,
                                  std::to_string(colour) +
                                      " is not a colour number (0 to 16777215).");
}

AutomationError noSuchSheet(const std::string& path, std::int32_t count, std::int32_t position) {
    // With a count of 3 and a position of 4 the detail ends "has 3 sheet(s), so no sheet 4."
    return automation::withDetail(HostError::SubscriptOutOfRange,
                                  quotedName(path) + " has " + std::to_string(count) +
                                      " sheet(s), so no sheet " + std::to_string(position) + ".");
}

AutomationError badFileName(std::string_view why) {
    // No full stop is added, so `why` has to bring its own.
    return AutomationError(HostError::BadFileName, "Bad file name: " + std::string(why));
}

AutomationError workbookNotFound(const std::string& path) {
    return AutomationError(HostError::FileNotFound,
                           "Workbook file not found: " + quotedName(path) + ".");
}

AutomationError permissionDenied(std::string_view what) {
    return automation::withDetail(HostError::PermissionDenied, what);
}

AutomationError saveDenied(const std::string& path, std::string_view why) {
    // Built on permissionDenied(), so that a refused save keeps the same number and opening words
    // as any other refusal.
    return permissionDenied("cannot save " + quotedName(path) + ": " + std::string(why));
}

AutomationError passwordProtected(const std::string& path) {
    return permissionDenied(quotedName(path) + " is protected by a password.");
}

AutomationError cannotRead(const std::string& path, int ioErrorCode) {
    // The code is printed as a plain decimal number, without a lookup of its meaning.
    return AutomationError(HostError::PathFileAccess, "Cannot read " + quotedName(path) +
                                                          " (input/output error " +
                                                          std::to_string(ioErrorCode) + ").");
}

AutomationError cannotReach(const std::string& path, std::string_view reason) {
    // The full stop is added here, so `reason` comes without one.
    return AutomationError(HostError::PathFileAccess,
                           "Cannot reach " + quotedName(path) + ": " + std::string(reason) + ".");
}

AutomationError cannotSave(const std::string& path, std::string_view rest) {
    // `rest` follows the closing quote directly: it must start with its own blank or colon and end
    // the sentence itself. The same goes for notAFile() and invalidFileFormat().
    return AutomationError(HostError::PathFileAccess,
                           "Cannot save " + quotedName(path) + std::string(rest));
}

AutomationError notAFile(const std::string& path, std::string_view rest) {
    return AutomationError(HostError::PathFileAccess, quotedName(path) + std::string(rest));
}

AutomationError invalidFileFormat(const std::string& path, std::string_view rest) {
    return automation::withDetail(HostError::InvalidFileFormat,
                                  quotedName(path) + std::string(rest));
}

AutomationError cannotStartOffice(std::string_view rest) {
    // An empty `rest` would leave the sentence without its full stop, as nothing is added after
    // it.
    return AutomationError(HostError::CannotCreateObject,
                           "Cannot start the spreadsheet application" + std::string(rest));
}

AutomationError runtimeNotLoaded(const std::string& programDir, std::string_view message) {
    return AutomationError(HostError::CannotCreateObject, "Cannot load the office runtime from " +
                                                              quotedName(programDir) + ": " +
                                                              std::string(message));
}

AutomationError cannotReachOffice(std::string description) {
    // The one function here without words of its own: the caller's description becomes the whole
    // message.
    return AutomationError(HostError::CannotCreateObject, std::move(description));
}

AutomationError officeGone(std::string_view message) {
    return AutomationError(HostError::ServerUnavailable,
                           "The spreadsheet application is no longer available (" +
                               std::string(message) + ").");
}

AutomationError workbookGone(const std::string& path, const AutomationError& gone) {
    // The description of `gone` closes the message, so no full stop follows it. With an error from
    // officeGone() the text reads "... is no longer open: The spreadsheet application is no longer
    // available (...)."
    return AutomationError(HostError::ServerUnavailable,
                           "The workbook " + quotedName(path) +
                               " is no longer open: " + gone.description());
}

AutomationError officeHung(std::chrono::milliseconds limit) {
    // The cast drops the fraction: 30000 ms reads "30 s" and 1500 ms reads "1 s". Below one second
    // it gives 0, so 250 ms is shown as "250 ms" rather than "0 s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    const std::string span =
        seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(limit.count()) + " ms";
    return AutomationError(HostError::ServerUnavailable,
                           "The spreadsheet application did not answer within " + span +
                               " and is no longer used.");
}

AutomationError officeError(std::string_view message) {
    return AutomationError(HostError::ApplicationDefined,
                           "The spreadsheet application reported an error: " +
                               std::string(message));
}

AutomationError cannotOpen(const std::string& path, std::string_view why) {
    // An empty `why` gives "Cannot open 'a.xls'."; otherwise a colon and `why` follow, and `why`
    // supplies the ending.
    return AutomationError(HostError::ApplicationDefined,
                           "Cannot open " + quotedName(path) +
                               (why.empty() ? std::string(".") : ": " + std::string(why)));
}

AutomationError cellError(std::int16_t row, std::int16_t column, std::string_view rest) {
    // Row and column appear exactly as passed, with no shift between counting from 0 and from 1.
    return AutomationError(HostError::ApplicationDefined, "Cell (row " + std::to_string(row) +
                                                              ", column " + std::to_string(column) +
                                                              ")" + std::string(rest));
}

} // namespace quillmoor::uno
