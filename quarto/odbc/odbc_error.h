#pragma once

#include "automation/automation_error.h"

#include <sql.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quarto::odbc {

// Errors the adapter raises itself, numbered and worded as ADO raises them so
// that a client sees the same number on either platform.
enum class AdoError {
    ProviderNotFound,
    ObjectOpen,
    ObjectClosed,
    InvalidConnection,
    InvalidArgument,
    NotCapable,
    NoCurrentRecord,
    ItemNotFound,
    NoCommandText,
    NoTransaction,
    TransactionExists,
    CannotFetchBackward,
    Unspecified,
};

// Raises `error`; `detail`, when given, is added to the description after a colon.
[[noreturn]] void raise(AdoError error, std::string_view detail = {});

// The error of the first diagnostic record on `handle`: the driver's native
// number and message text (bad UTF-8 in it replaced). A native number of 0 would read as success in
// the methods' results, so it becomes ADO's unspecified error number.
automation::AutomationError diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle);
[[noreturn]] void raiseDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);

// The SQLSTATE of the first diagnostic record, empty when there is none.
std::string sqlState(SQLSMALLINT handleType, SQLHANDLE handle);

// Raises the diagnostic unless `rc` reports success (with or without info).
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

// Text handed to ODBC stops at the first NUL in some drivers, which would run
// only part of a statement or connection string: such text is refused.
void refuseNul(std::u16string_view text, std::string_view what);

} // namespace quarto::odbc
