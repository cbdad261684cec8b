#pragma once

#include "data_access.h"
#include "odbc_handles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarto::odbc {

// ADO's defaults for a new connection.
inline constexpr std::int32_t kDefaultCommandTimeout = 30;
inline constexpr SQLULEN kLoginTimeoutSeconds = 15;

// A connection through unixODBC. A connection string holding '=' goes to
// SQLDriverConnect unchanged; a bare name is a data source name for SQLConnect.
// Transactions switch autocommit off until SQLEndTran; work still pending when
// the connection goes is rolled back.
class OdbcConnection final : public Connection {
public:
    OdbcConnection();
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    void setCommandTimeout(std::int32_t seconds) override;
    void setProvider(const std::u16string& provider) override;
    void setConnectionString(const std::u16string& connectionString) override;
    void open(const std::u16string& userId, const std::u16string& password) override;
    std::int32_t state() override;
    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;

    std::int32_t commandTimeout() const { return commandTimeout_; }
    // For the recordset and the command: the open connection handle.
    SQLHDBC handle() const;
    // The driver's SQL_SCROLL_OPTIONS bits.
    SQLUINTEGER scrollOptions() const;

private:
    void endTransaction(SQLSMALLINT completion);
    void disconnect();

    std::shared_ptr<Handle> environment_;
    std::unique_ptr<Handle> connection_;
    std::int32_t commandTimeout_ = kDefaultCommandTimeout;
    std::u16string provider_ = u"MSDASQL";
    std::u16string connectionString_;
    bool transactionsSupported_ = false;
    bool inTransaction_ = false;
};

// A server-side recordset over one SQLExecDirect. Its cursor type and lock
// type map to the ODBC cursor type and concurrency; the caller moves through
// rows and reads fields as text (no value for NULL).
class OdbcRecordset final : public Recordset {
public:
    OdbcRecordset() = default;
    ~OdbcRecordset() override;
    OdbcRecordset(const OdbcRecordset&) = delete;
    OdbcRecordset& operator=(const OdbcRecordset&) = delete;

    void setSource(const std::u16string& source) override;
    void setActiveConnection(const std::shared_ptr<Connection>& connection) override;
    void setCursorLocation(std::int32_t location) override;
    // A cursor type (0 to 3) answers from the driver's scroll options; any
    // other value is an option this adapter does not offer.
    bool supports(std::int32_t cursorOptions) override;
    void setCursorType(std::int32_t cursorType) override;
    void setLockType(std::int32_t lockType) override;
    void open() override;
    std::int32_t state() override;

    void close();
    std::int32_t cursorType() const { return cursorType_; }
    // The ODBC cursor type the driver settled on (SQL_CURSOR_*), while open.
    SQLULEN odbcCursorType() const;

    bool bof() const;
    bool eof() const;
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();

    std::size_t fieldCount() const;
    const std::u16string& fieldName(std::size_t index) const;
    const std::optional<std::u16string>& field(std::size_t index) const;
    // Names match regardless of ASCII case, as ADO's field collection does.
    const std::optional<std::u16string>& field(std::u16string_view name) const;

private:
    void requireClosed() const;
    void requireOpen() const;
    void requireCurrentRecord() const;
    void requireScrollable() const;
    bool fetch(SQLSMALLINT orientation);
    void readRow();

    std::shared_ptr<OdbcConnection> connection_;
    std::unique_ptr<Handle> statement_;
    std::u16string source_;
    std::int32_t cursorType_ = kOpenForwardOnly;
    std::int32_t lockType_ = kLockReadOnly;
    bool scrollable_ = false;
    bool bof_ = true;
    bool eof_ = true;
    std::vector<std::u16string> names_;
    std::vector<std::optional<std::u16string>> row_;
};

// A text command executed with SQLExecDirect; every result it returns is
// drained, so an error in a later statement of a batch still fails the call.
class OdbcCommand final : public Command {
public:
    void setActiveConnection(const std::shared_ptr<Connection>& connection) override;
    void setCommandType(std::int32_t commandType) override;
    void setCommandText(const std::u16string& commandText) override;
    void execute() override;

private:
    std::shared_ptr<OdbcConnection> connection_;
    std::u16string commandText_;
};

class OdbcDataAccess final : public DataAccess {
public:
    std::shared_ptr<Connection> newConnection() override;
    std::shared_ptr<Recordset> newRecordset() override;
    std::unique_ptr<Command> newCommand() override;
};

} // namespace quarto::odbc
