/*
 * Checks AutomationError through its three constructors and withDetail, using tables whose rows
 * hold an error and the values expected from it. The first table goes through the standard texts
 * by HostError, the second through the ways a description comes about. The second also compares
 * what() separately, because the class keeps the description twice: in its own field and in its
 * runtime_error base.
 */
#include "automation/automation_error.h"

#include <gtest/gtest.h>

namespace {

using automation::AutomationError;
using automation::HostError;

// What clients see for each error: the host's number and its standard text.
TEST(HostError, NumbersAndStandardTexts) {
    // The numbers are written out as literals, not taken from numberOf, so a changed enumerator
    // fails here. A new HostError needs its row added by hand, since nothing walks the enum.
    const struct {
        HostError error;
        std::int32_t number;
        std::string_view text;
    } rows[] = {
        {HostError::InvalidProcedureCall, 5, "Invalid procedure call or argument"},
        {HostError::Overflow, 6, "Overflow"},
        {HostError::OutOfMemory, 7, "Out of memory"},
        {HostError::SubscriptOutOfRange, 9, "Subscript out of range"},
        {HostError::TypeMismatch, 13, "Type mismatch"},
        {HostError::BadFileName, 52, "Bad file name or number"},
        {HostError::FileNotFound, 53, "File not found"},
        {HostError::PermissionDenied, 70, "Permission denied"},
        {HostError::PathFileAccess, 75, "Path/File access error"},
        {HostError::ObjectNotSet, 91, "Object variable or With block variable not set"},
        {HostError::InvalidFileFormat, 321, "Invalid file format"},
        {HostError::CannotCreateObject, 429, "ActiveX component can't create object"},
        {HostError::NoSuchMember, 438, "Object doesn't support this property or method"},
        {HostError::EntryPointNotFound, 453, "Can't find DLL entry point"},
        {HostError::ServerUnavailable, 462,
         "The remote server machine does not exist or is unavailable"},
        {HostError::ApplicationDefined, 1004, "Application-defined or object-defined error"},
    };
    for (const auto& row : rows) {
        const AutomationError error(row.error);
        EXPECT_EQ(error.number(), row.number) << row.text;
        EXPECT_EQ(error.description(), row.text);
        EXPECT_TRUE(error.is(row.error)) << row.text;
    }
}

TEST(AutomationError, DescriptionsAsGiven) {
    const struct {
        const char* name;
        AutomationError error;
        std::int32_t number;
        std::string description;
    } rows[] = {
        {"standard text", AutomationError(HostError::Overflow), 6, "Overflow"},
        {"standard text and detail",
         automation::withDetail(HostError::PermissionDenied, "'a.xls' is locked."), 70,
         "Permission denied: 'a.xls' is locked."},
        {"own words", AutomationError(HostError::FileNotFound, "Workbook file not found: 'a'."), 53,
         "Workbook file not found: 'a'."},
        {"a number from elsewhere", AutomationError(-2147217900, "Syntax error"), -2147217900,
         "Syntax error"},
        {"a NUL inside", AutomationError(1, std::string("a\0b", 3)), 1, std::string("a\0b", 3)},
    };
    // The row with a NUL gives its length, 3, because a literal converted without one would end at
    // the NUL. description() is compared over all three characters, what() only up to the NUL, as
    // "a".
    for (const auto& row : rows) {
        EXPECT_EQ(row.error.number(), row.number) << row.name;
        EXPECT_EQ(row.error.description(), row.description) << row.name;
        // Code that only knows std::exception still reads the description.
        EXPECT_STREQ(row.error.what(), row.description.c_str()) << row.name;
    }
    // is() compares the numbers alone, here 6 against 7.
    EXPECT_FALSE(AutomationError(HostError::Overflow).is(HostError::OutOfMemory));
}

} // namespace
