#pragma once

// The errors the tests make the fake ADO raise, with ADO's numbers and texts,
// and the message text CreateRecordset and ExecuteCmd show for one.
#include "fake_ado_link.h"

#include <string>

namespace ado_client {

struct AdoError {
    HRESULT scode;
    const wchar_t* description;

    // "number CR LF description".
    std::wstring numberedMessage() const {
        return std::to_wstring(static_cast<long>(scode)) + L"\r\n" + description;
    }
    // The positive value ExecuteCmd returns for it.
    long absolute() const { return -static_cast<long>(scode); }
    void raiseOn(FakeAdo& fake, const wchar_t* kind, const wchar_t* member) const {
        fake.fail(kind, member, scode, description);
    }
};

inline const AdoError kDataSourceNotFound{
    static_cast<HRESULT>(0x80004005),
    L"[ODBC Driver Manager] Data source name not found and no default driver specified"};
inline const AdoError kProviderNotFound{
    static_cast<HRESULT>(0x800A0E7A),
    L"Provider cannot be found. It may not be properly installed."};
inline const AdoError kNotCapable{
    static_cast<HRESULT>(0x800A0CB3),
    L"Object or provider is not capable of performing requested operation."};
inline const AdoError kNoSuchTable{static_cast<HRESULT>(0x80040E37),
                                   L"[SQLite]no such table: Bookz"};
inline const AdoError kSyntaxError{static_cast<HRESULT>(0x80040E14),
                                   L"[SQLite]near \"SELEC\": syntax error"};
inline const AdoError kNoTransaction{static_cast<HRESULT>(0x8004D00E),
                                     L"No transaction is active."};
// What the fake raises by itself for a command or recordset with no connection.
inline const AdoError kNoConnection{static_cast<HRESULT>(0x800A0E7D),
                                    L"The connection cannot be used to perform this operation. "
                                    L"It is either closed or invalid in this context."};
// The host's error 91, raised by the component itself on an empty cnnDatabase.
inline const AdoError kObjectNotSet{static_cast<HRESULT>(0x800A005B),
                                    L"Object variable or With block variable not set"};

} // namespace ado_client
