/*
 * Pins the number and the full text of the errors that the failure functions build, one table row
 * per call. The texts are compared whole, so a changed word, quote or full stop in a message fails
 * here and has to be changed in the table as well.
 */
#include "office_failures.h"

#include <gtest/gtest.h>

namespace {

using automation::AutomationError;
using namespace quillmoor::uno;

// The whole message of each kind of failure, as the user reads it after
// "Error! N ".
TEST(OfficeFailures, NumbersAndWholeMessages) {
    // Made ahead of the table because workbookGone takes it as its cause: the expected text there
    // is the workbook's own sentence followed by this error's whole description.
    const AutomationError gone = officeGone("bridge closed");
    const struct {
        AutomationError error;
        // Numbers are shared between kinds: 75 covers reading, reaching and saving as well as a
        // path that is no file. The number alone therefore does not tell which function made an
        // error.
        std::int32_t number;
        // Shows who supplies the punctuation. cannotReach adds the colon and the full stop around
        // its reason, while cannotSave takes ": its folder no longer exists." with both already in
        // it. cannotOpen with an empty reason ends in a plain full stop, without a colon.
        std::string description;
    } rows[] = {
        {notAColour(-1), 5,
         "Invalid procedure call or argument: -1 is not a colour number (0 to 16777215)."},
        {noSuchSheet("/w/b.xls", 2, 3), 9,
         "Subscript out of range: '/w/b.xls' has 2 sheet(s), so no sheet 3."},
        {badFileName("no workbook file was given."), 52,
         "Bad file name: no workbook file was given."},
        {workbookNotFound("/w/b.xls"), 53, "Workbook file not found: '/w/b.xls'."},
        {permissionDenied("'/w/b.xls' is protected by a password."), 70,
         "Permission denied: '/w/b.xls' is protected by a password."},
        {passwordProtected("/w/b.xls"), 70,
         "Permission denied: '/w/b.xls' is protected by a password."},
        {saveDenied("/w/b.xls", "the file is read-only."), 70,
         "Permission denied: cannot save '/w/b.xls': the file is read-only."},
        {cannotRead("/w/b.xls", 7), 75, "Cannot read '/w/b.xls' (input/output error 7)."},
        {cannotReach("/w/b.xls", "Permission denied"), 75,
         "Cannot reach '/w/b.xls': Permission denied."},
        {cannotSave("/w/b.xls", ": its folder no longer exists."), 75,
         "Cannot save '/w/b.xls': its folder no longer exists."},
        {notAFile("/w", " is a folder, not a workbook file."), 75,
         "'/w' is a folder, not a workbook file."},
        {invalidFileFormat(" b.xls ", " is damaged or is not a workbook."), 321,
         "Invalid file format: ' b.xls ' is damaged or is not a workbook."},
        {cannotStartOffice(": no temporary profile folder (No space left on device)."), 429,
         "Cannot start the spreadsheet application: no temporary profile folder (No space left "
         "on device)."},
        {cannotStartOffice(" '/o/soffice': No such file or directory."), 429,
         "Cannot start the spreadsheet application '/o/soffice': No such file or directory."},
        {runtimeNotLoaded("/o", "no types"), 429,
         "Cannot load the office runtime from '/o': no types"},
        {cannotReachOffice("No spreadsheet application is running."), 429,
         "No spreadsheet application is running."},
        {gone, 462, "The spreadsheet application is no longer available (bridge closed)."},
        {workbookGone("/w/b.xls", gone), 462,
         "The workbook '/w/b.xls' is no longer open: The spreadsheet application is no longer "
         "available (bridge closed)."},
        {officeError("no such property"), 1004,
         "The spreadsheet application reported an error: no such property"},
        {cannotOpen("/w/b.xls", ""), 1004, "Cannot open '/w/b.xls'."},
        {cannotOpen("/w/b.xls", "the office asked X."), 1004,
         "Cannot open '/w/b.xls': the office asked X."},
        {cellError(0, 3, " is outside the sheet: rows and columns count from 1."), 1004,
         "Cell (row 0, column 3) is outside the sheet: rows and columns count from 1."},
    };
    for (const auto& row : rows) {
        // EXPECT lets the remaining rows run after a mismatch, and the printed description tells
        // which row had the wrong number.
        EXPECT_EQ(row.error.number(), row.number) << row.description;
        EXPECT_EQ(row.error.description(), row.description);
    }
}

} // namespace
