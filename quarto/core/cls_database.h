#pragma once

#include "data_access.h"
#include "installer.h"
#include "notifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace quarto {

// The automation Variant that `CreateRecordset` returns: a 16-bit integer for
// its own outcomes, a 32-bit one for an error number.
using Variant = std::variant<std::int16_t, std::int32_t>;

inline constexpr std::u16string_view kMessageCaption = u"Quarto";

// The database object: one connection, `cnnDatabase`, and the four methods.
// Each method traps the errors of its work, shows one message through the
// notifier and returns a number; only a failing rollback in `ExecuteCmd`'s
// error path (and an overflow of its result) escapes as AutomationError.
class clsDatabase {
public:
    clsDatabase(DataAccess& dataAccess, Notifier& notifier, Installer& installer);

    std::shared_ptr<Connection> cnnDatabase() const { return cnnDatabase_; }
    void setCnnDatabase(std::shared_ptr<Connection> connection) {
        cnnDatabase_ = std::move(connection);
    }

    // 0 when open, -1 when not open after Open, the error number on error.
    std::int32_t ConnectToDatabase(const std::u16string& strDSN,
                                   const std::u16string& strUName = {},
                                   const std::u16string& strUPass = {});

    // 16-bit 0 when open, 16-bit -1 when the connection or the recordset is not
    // open, the 32-bit error number on error. `rsName` receives the new
    // recordset as soon as it is made.
    Variant CreateRecordset(std::shared_ptr<Recordset>& rsName, std::int32_t LockType,
                            std::int32_t CursorType, const std::u16string& strSource);

    // 0, or the absolute value of the error number; inside a transaction when
    // `nDatabaseType` is 0.
    std::int32_t ExecuteCmd(const std::u16string& strSQL, std::int16_t nDatabaseType);

    // The installer's result (non-zero when the data source was added), or 0.
    std::int32_t CreateDSN(const std::u16string& strDSN, std::int16_t intDriverNumber,
                           const std::u16string& strDatabaseFileName,
                           const std::u16string& strAppPath, const std::u16string& strUName = {},
                           const std::u16string& strPWD = {});

private:
    void notify(const std::u16string& text);

    DataAccess& dataAccess_;
    Notifier& notifier_;
    Installer& installer_;
    std::shared_ptr<Connection> cnnDatabase_;
};

} // namespace quarto
