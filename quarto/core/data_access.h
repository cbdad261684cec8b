#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quarto {

// The data-access operations the methods rely on, shaped like the ADO objects
// they stand for: ADO on Windows, ODBC on Linux, a recorder in tests. Every
// failing call raises AutomationError with the platform's number and text.

// Constant values are ADO's.
inline constexpr std::int32_t kStateOpen = 1;           // adStateOpen
inline constexpr std::int32_t kUseServer = 2;           // adUseServer
inline constexpr std::int32_t kOpenForwardOnly = 0;     // adOpenForwardOnly
inline constexpr std::int32_t kOpenKeyset = 1;          // adOpenKeyset
inline constexpr std::int32_t kOpenDynamic = 2;         // adOpenDynamic
inline constexpr std::int32_t kOpenStatic = 3;          // adOpenStatic
inline constexpr std::int32_t kLockReadOnly = 1;        // adLockReadOnly
inline constexpr std::int32_t kLockPessimistic = 2;     // adLockPessimistic
inline constexpr std::int32_t kLockOptimistic = 3;      // adLockOptimistic
inline constexpr std::int32_t kLockBatchOptimistic = 4; // adLockBatchOptimistic
inline constexpr std::int32_t kUnspecified = -1;        // adOpenUnspecified, adLockUnspecified
inline constexpr std::int32_t kCmdText = 1;             // adCmdText

class Connection {
public:
    virtual ~Connection() = default;

    virtual void setCommandTimeout(std::int32_t seconds) = 0;
    virtual void setProvider(const std::u16string& provider) = 0;
    virtual void setConnectionString(const std::u16string& connectionString) = 0;
    // Open with an empty connection-string argument and unspecified options, so
    // the properties set before apply. An empty user id or password means none.
    virtual void open(const std::u16string& userId, const std::u16string& password) = 0;
    virtual std::int32_t state() = 0;
    virtual void beginTrans() = 0;
    virtual void commitTrans() = 0;
    virtual void rollbackTrans() = 0;
};

class Recordset {
public:
    virtual ~Recordset() = default;

    virtual void setSource(const std::u16string& source) = 0;
    virtual void setActiveConnection(const std::shared_ptr<Connection>& connection) = 0;
    virtual void setCursorLocation(std::int32_t location) = 0;
    virtual bool supports(std::int32_t cursorOptions) = 0;
    virtual void setCursorType(std::int32_t cursorType) = 0;
    virtual void setLockType(std::int32_t lockType) = 0;
    // Open with every argument unspecified, so the properties set before apply.
    virtual void open() = 0;
    virtual std::int32_t state() = 0;
};

class Command {
public:
    virtual ~Command() = default;

    virtual void setActiveConnection(const std::shared_ptr<Connection>& connection) = 0;
    virtual void setCommandType(std::int32_t commandType) = 0;
    virtual void setCommandText(const std::u16string& commandText) = 0;
    // Executes with unspecified options; any rows it returns are released unread.
    virtual void execute() = 0;
};

// Creates new, closed objects.
class DataAccess {
public:
    virtual ~DataAccess() = default;

    virtual std::shared_ptr<Connection> newConnection() = 0;
    virtual std::shared_ptr<Recordset> newRecordset() = 0;
    virtual std::unique_ptr<Command> newCommand() = 0;
};

} // namespace quarto
