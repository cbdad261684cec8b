/*
 * Maps each listed HostError to its fixed English text through a linear search of a constant
 * table.
 */
#include "automation/host_error.h"

#include <algorithm>
#include <array>

namespace automation {
namespace {

struct HostErrorText {
    HostError error;
    std::string_view text;
};

// The size is part of the type: a seventeenth row fails to compile until the 16 is raised, while a
// size above the number of rows leaves zero-filled rows with empty text.
constexpr std::array<HostErrorText, 16> kStandardTexts = {{
    {HostError::InvalidProcedureCall, "Invalid procedure call or argument"},
    {HostError::Overflow, "Overflow"},
    {HostError::OutOfMemory, "Out of memory"},
    {HostError::SubscriptOutOfRange, "Subscript out of range"},
    {HostError::TypeMismatch, "Type mismatch"},
    {HostError::BadFileName, "Bad file name or number"},
    {HostError::FileNotFound, "File not found"},
    {HostError::PermissionDenied, "Permission denied"},
    {HostError::PathFileAccess, "Path/File access error"},
    {HostError::ObjectNotSet, "Object variable or With block variable not set"},
    {HostError::InvalidFileFormat, "Invalid file format"},
    {HostError::CannotCreateObject, "ActiveX component can't create object"},
    {HostError::NoSuchMember, "Object doesn't support this property or method"},
    {HostError::EntryPointNotFound, "Can't find DLL entry point"},
    {HostError::ServerUnavailable, "The remote server machine does not exist or is unavailable"},
    {HostError::ApplicationDefined, "Application-defined or object-defined error"},
}};

} // namespace

// A value without a row gives an empty view, and withDetail's text would then begin with the
// colon. The view points into a string literal, so it stays valid for the whole run.
std::string_view standardText(HostError error) {
    const auto found =
        std::find_if(kStandardTexts.begin(), kStandardTexts.end(),
                     [error](const HostErrorText& row) { return row.error == error; });
    return found == kStandardTexts.end() ? std::string_view() : found->text;
}

} // namespace automation
