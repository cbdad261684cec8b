/*
 * Turns failures into AutomationError exceptions from two sources: conditions the adapter detects
 * itself, numbered and worded from a fixed table, and ODBC return codes, described by the first
 * diagnostic record on the handle. A failing code goes from check through raiseDiagnostic to
 * diagnosticError, which builds the exception. ODBC discards a handle's records when the next
 * function is called on it, so the diagnostic has to be read straight after the failing call.
 */
#include "odbc_error.h"

#include "text/utf_convert.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quarto::odbc {
namespace {

using automation::AutomationError;

struct AdoErrorRow {
    AdoError error;
    // Kept unsigned because these codes have the top bit set; raise casts them, so 0x80004005
    // reaches the client as -2147467259.
    std::uint32_t number;
    std::string_view description;
};

// Unspecified must stay last: rowOf falls back on the last row for an enumerator that has no row
// of its own.
constexpr std::array<AdoErrorRow, 13> kAdoErrors = {{
    {AdoError::ProviderNotFound, 0x800A0E7A,
     "Provider cannot be found. It may not be properly installed."},
    {AdoError::ObjectOpen, 0x800A0E79, "Operation is not allowed when the object is open."},
    {AdoError::ObjectClosed, 0x800A0E78, "Operation is not allowed when the object is closed."},
    {AdoError::InvalidConnection, 0x800A0E7D,
     "The connection cannot be used to perform this operation. It is either closed or invalid "
     "in this context."},
    {AdoError::InvalidArgument, 0x800A0BB9,
     "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
     "another."},
    {AdoError::NotCapable, 0x800A0CB3,
     "Object or provider is not capable of performing requested operation."},
    {AdoError::NoCurrentRecord, 0x800A0BCD,
     "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
     "requires a current record."},
    {AdoError::ItemNotFound, 0x800A0CC1,
     "Item cannot be found in the collection corresponding to the requested name or ordinal."},
    {AdoError::NoCommandText, 0x80040E0C, "Command text was not set for the command object."},
    {AdoError::NoTransaction, 0x8004D00E, "No transaction is active."},
    {AdoError::TransactionExists, 0x8004D013,
     "Only one transaction can be active on this session."},
    {AdoError::CannotFetchBackward, 0x80040E24, "Rowset does not support fetching backward."},
    {AdoError::Unspecified, 0x80004005, "Unspecified error"},
}};

const AdoErrorRow& rowOf(AdoError error) {
    for (const auto& row : kAdoErrors)
        if (row.error == error)
            return row;
    return kAdoErrors.back();
}

} // namespace

void raise(AdoError error, std::string_view detail) {
    const AdoErrorRow& row = rowOf(error);
    std::string description(row.description);
    if (!detail.empty())
        description.append(": ").append(detail);
    throw AutomationError(static_cast<std::int32_t>(row.number), std::move(description));
}

// Returns the exception rather than throwing it, and still yields the unspecified error when the
// handle has no record to read.
AutomationError diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::array<SQLCHAR, 6> state{};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> message(1024);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQL_ERROR;
    // The length reported leaves out the terminating NUL, so a message of 1024 bytes does not fit
    // the first buffer. It is then resized to 1025 and the same record is read once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        rc = SQLGetDiagRec(handleType, handle, 1, state.data(), &native, message.data(),
                           static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc != SQL_SUCCESS_WITH_INFO || length < static_cast<SQLSMALLINT>(message.size()))
            break;
        message.resize(static_cast<std::size_t>(length) + 1);
    }
    const AdoErrorRow& unspecified = rowOf(AdoError::Unspecified);
    if (!SQL_SUCCEEDED(rc))
        return AutomationError(static_cast<std::int32_t>(unspecified.number),
                               std::string(unspecified.description));
    // The length can exceed what was stored if the message was still cut, so it is held to the
    // buffer less its NUL.
    std::string text(reinterpret_cast<const char*>(message.data()),
                     std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::int32_t number =
        native != 0 ? native : static_cast<std::int32_t>(unspecified.number);
    return AutomationError(number, text::toValidUtf8(text));
}

void raiseDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
    throw diagnosticError(handleType, handle);
}

std::string sqlState(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::array<SQLCHAR, 6> state{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Passing no message buffer asks for the state alone; a success-with-info result still counts
    // as having a record.
    const SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, 1, state.data(), &native, nullptr, 0, &length);
    if (!SQL_SUCCEEDED(rc))
        return {};
    return std::string(reinterpret_cast<const char*>(state.data()), 5);
}

// SQL_NO_DATA is not a success to SQL_SUCCEEDED, so it raises here too. A caller that expects it
// as a normal outcome must test for it first.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!SQL_SUCCEEDED(rc))
        raiseDiagnostic(handleType, handle);
}

void refuseNul(std::u16string_view text, std::string_view what) {
    if (text.find(u'\0') != std::u16string_view::npos)
        raise(AdoError::InvalidArgument, std::string(what) + " holds a NUL character");
}

} // namespace quarto::odbc
