/*
 * Carries out the data-access operations through the ODBC C API. A connection holds its database
 * handle only while it is open, and recordsets and commands run their text through one shared
 * routine on a new statement of that connection. An open recordset keeps its statement and a copy
 * of the current row, which every move replaces; a command discards its results. Properties are
 * checked and stored first and take effect at open or execute, and failures are raised as errors.
 */
#include "odbc_data_access.h"

#include "odbc_error.h"
#include "text/utf_convert.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <limits>

namespace quarto::odbc {
namespace {

// Ties an ADO cursor type to the two ways ODBC names it: the value set on a statement, and the bit
// by which a driver reports that it offers that cursor.
struct CursorTypeRow {
    std::int32_t adoType;
    SQLULEN odbcType;
    SQLUINTEGER scrollOption;
};

constexpr std::array<CursorTypeRow, 4> kCursorTypes = {{
    {kOpenForwardOnly, SQL_CURSOR_FORWARD_ONLY, SQL_SO_FORWARD_ONLY},
    {kOpenKeyset, SQL_CURSOR_KEYSET_DRIVEN, SQL_SO_KEYSET_DRIVEN},
    {kOpenDynamic, SQL_CURSOR_DYNAMIC, SQL_SO_DYNAMIC},
    {kOpenStatic, SQL_CURSOR_STATIC, SQL_SO_STATIC},
}};

// Ties an ADO lock type to the concurrency value set on a statement.
struct LockTypeRow {
    std::int32_t adoType;
    SQLULEN concurrency;
};

constexpr std::array<LockTypeRow, 4> kLockTypes = {{
    {kLockReadOnly, SQL_CONCUR_READ_ONLY},
    {kLockPessimistic, SQL_CONCUR_LOCK},
    {kLockOptimistic, SQL_CONCUR_ROWVER},
    {kLockBatchOptimistic, SQL_CONCUR_VALUES},
}};

// Returns null for kUnspecified as well as for unknown numbers. The property setters tell the two
// apart, and open() then takes null as "use the default".
const CursorTypeRow* cursorTypeRow(std::int32_t adoType) {
    for (const auto& row : kCursorTypes)
        if (row.adoType == adoType)
            return &row;
    return nullptr;
}

const LockTypeRow* lockTypeRow(std::int32_t adoType) {
    for (const auto& row : kLockTypes)
        if (row.adoType == adoType)
            return &row;
    return nullptr;
}

// Only A to Z are folded, without regard to locale; other letters match only when they are
// identical.
char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) {
               return asciiLower(x) == asciiLower(y);
           });
}

// A connection-string value goes in bare when it cannot be read as more than
// itself, otherwise in braces with every '}' doubled.
std::u16string attributeValue(std::u16string_view value) {
    // Plain text such as abc stays bare, while a;b becomes {a;b}, p}q becomes {p}}q} and an empty
    // value becomes {}. Leading or trailing spaces also call for braces.
    const bool bare = !value.empty() && value.find_first_of(u";{}") == std::u16string_view::npos &&
                      value.front() != u' ' && value.back() != u' ';
    if (bare)
        return std::u16string(value);
    std::u16string quoted = u"{";
    for (const char16_t c : value) {
        quoted.push_back(c);
        if (c == u'}')
            quoted.push_back(u'}');
    }
    quoted.push_back(u'}');
    return quoted;
}

SQLSMALLINT shortLength(const NarrowText& text, std::string_view what) {
    // ODBC takes these lengths as 16-bit integers, so a longer text would wrap in the cast. The
    // limit of 32767 applies to the converted text, not to its UTF-16 units.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max()))
        raise(AdoError::InvalidArgument, std::string(what) + " is too long");
    return static_cast<SQLSMALLINT>(text.size());
}

// ODBC expects an integer attribute in the pointer argument itself, not behind it.
SQLPOINTER integerAttribute(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

void applyTimeout(const Handle& statement, std::int32_t seconds) {
    // Zero seconds means no timeout in ODBC.
    const SQLRETURN rc = SQLSetStmtAttr(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                                        integerAttribute(static_cast<SQLULEN>(seconds)), 0);
    // The state has to be read at once, because the next ODBC call on this handle would replace
    // its diagnostics.
    if (SQL_SUCCEEDED(rc))
        return;
    // A driver without statement timeouts runs the statement without one.
    if (sqlState(SQL_HANDLE_STMT, statement.get()) == "HYC00")
        return;
    statement.check(rc);
}

// Runs `text` on a new statement of `connection`; the statement is left on its
// first result.
std::unique_ptr<Handle> executeDirect(const OdbcConnection& connection, std::u16string_view text,
                                      const std::array<SQLULEN, 2>* cursorAndConcurrency) {
    // The handle is owned from the start, so an error in a later step releases the statement. The
    // attributes are set before execution because the cursor type and concurrency cannot be
    // changed once the statement has run.
    auto statement = std::make_unique<Handle>(SQL_HANDLE_STMT, connection.handle());
    applyTimeout(*statement, connection.commandTimeout());
    // Null comes from commands, which leave the cursor to the driver's defaults.
    if (cursorAndConcurrency) {
        // A driver that lacks the cursor asked for substitutes its nearest one.
        statement->check(SQLSetStmtAttr(statement->get(), SQL_ATTR_CURSOR_TYPE,
                                        integerAttribute((*cursorAndConcurrency)[0]), 0));
        statement->check(SQLSetStmtAttr(statement->get(), SQL_ATTR_CONCURRENCY,
                                        integerAttribute((*cursorAndConcurrency)[1]), 0));
    }
    NarrowText narrow(text);
    if (narrow.size() > static_cast<std::size_t>(std::numeric_limits<SQLINTEGER>::max()))
        raise(AdoError::InvalidArgument, "the statement is too long");
    const SQLRETURN rc =
        SQLExecDirect(statement->get(), narrow.data(), static_cast<SQLINTEGER>(narrow.size()));
    // ODBC reports an update or delete that matched no rows as SQL_NO_DATA, which is not a
    // failure.
    if (rc != SQL_NO_DATA)
        statement->check(rc);
    return statement;
}

// Moves past every remaining result, raising the first error among them.
void drainResults(const Handle& statement) {
    // In a batch, an error in a later statement shows up only when its result is reached, so
    // stopping early would hide it.
    SQLRETURN rc = SQL_SUCCESS;
    while ((rc = SQLMoreResults(statement.get())) != SQL_NO_DATA)
        statement.check(rc);
}

// Null is let through, so a client can clear the connection; the missing connection is reported
// when it is needed. A connection of another implementation is refused here, since its handle
// could not be used.
std::shared_ptr<OdbcConnection> odbcConnectionOf(const std::shared_ptr<Connection>& connection) {
    if (!connection)
        return nullptr;
    auto odbcConnection = std::dynamic_pointer_cast<OdbcConnection>(connection);
    if (!odbcConnection)
        raise(AdoError::InvalidArgument, "the connection is not an ODBC connection");
    return odbcConnection;
}

// The returned reference does not own the connection; the caller's shared pointer must keep it
// alive.
const OdbcConnection& openConnection(const std::shared_ptr<OdbcConnection>& connection) {
    if (!connection || connection->state() != kStateOpen)
        raise(AdoError::InvalidConnection);
    return *connection;
}

// Empty text and text holding a NUL are refused before a statement is allocated.
void requireText(const std::u16string& text, std::string_view what) {
    if (text.empty())
        raise(AdoError::NoCommandText);
    refuseNul(text, what);
}

} // namespace

// Connection

OdbcConnection::OdbcConnection() : environment_(sharedEnvironment()) {}

OdbcConnection::~OdbcConnection() {
    // disconnect() ignores ODBC return codes, so a failing driver does not make the destructor
    // throw.
    disconnect();
}

void OdbcConnection::setCommandTimeout(std::int32_t seconds) {
    // A negative number would turn into a huge unsigned timeout when applied. The value is read
    // for each statement, so unlike the provider it may change while the connection is open.
    if (seconds < 0)
        raise(AdoError::InvalidArgument, "CommandTimeout is negative");
    commandTimeout_ = seconds;
}

void OdbcConnection::setProvider(const std::u16string& provider) {
    if (connection_)
        raise(AdoError::ObjectOpen);
    provider_ = provider;
}

void OdbcConnection::setConnectionString(const std::u16string& connectionString) {
    if (connection_)
        raise(AdoError::ObjectOpen);
    connectionString_ = connectionString;
}

void OdbcConnection::open(const std::u16string& userId, const std::u16string& password) {
    if (connection_)
        raise(AdoError::ObjectOpen);
    // Only the provider for ODBC data sources exists here.
    if (!equalsIgnoringCase(provider_, u"MSDASQL"))
        raise(AdoError::ProviderNotFound);
    refuseNul(connectionString_, "the connection string");
    refuseNul(userId, "the user id");
    refuseNul(password, "the password");

    // Kept in a local until the connection is made: if any step throws, connection_ stays empty,
    // the object still counts as closed and open() can be tried again.
    auto connection = std::make_unique<Handle>(SQL_HANDLE_DBC, environment_->get());
    // A driver without a login timeout goes on without one.
    SQLSetConnectAttr(connection->get(), SQL_ATTR_LOGIN_TIMEOUT,
                      integerAttribute(kLoginTimeoutSeconds), 0);
    SQLRETURN rc = SQL_ERROR;
    // An equals sign tells the two forms apart: "DSN=Sales;" is a connection string for
    // SQLDriverConnect, while "Sales" is a bare data source name for SQLConnect.
    if (connectionString_.find(u'=') != std::u16string::npos) {
        std::u16string text = connectionString_;
        if (!userId.empty() || !password.empty()) {
            if (!text.empty() && text.back() != u';')
                text.push_back(u';');
            // Given last, so they win over any in the string, as ADO's do.
            if (!userId.empty())
                text += u"UID=" + attributeValue(userId) + u";";
            if (!password.empty())
                text += u"PWD=" + attributeValue(password) + u";";
        }
        NarrowText narrow(text);
        const SQLSMALLINT length = shortLength(narrow, "the connection string");
        SQLSMALLINT outLength = 0;
        rc = SQLDriverConnect(connection->get(), nullptr, narrow.data(), length, nullptr, 0,
                              &outLength, SQL_DRIVER_NOPROMPT);
    } else {
        // These buffers stay alive until SQLConnect returns. An empty user or password is passed
        // as a null pointer, meaning none was given.
        NarrowText name(connectionString_);
        NarrowText user(userId);
        NarrowText secret(password);
        rc = SQLConnect(connection->get(), name.data(), shortLength(name, "the data source name"),
                        user.empty() ? nullptr : user.data(), shortLength(user, "the user id"),
                        secret.empty() ? nullptr : secret.data(),
                        shortLength(secret, "the password"));
    }
    connection->check(rc);

    // If the driver does not answer, transactionsSupported_ keeps the value it had, and connecting
    // still succeeds.
    SQLUSMALLINT capable = SQL_TC_NONE;
    if (SQL_SUCCEEDED(
            SQLGetInfo(connection->get(), SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)))
        transactionsSupported_ = capable != SQL_TC_NONE;
    // Done last, because a non-empty connection_ is what state() and the other methods take as
    // open.
    connection_ = std::move(connection);
}

std::int32_t OdbcConnection::state() {
    return connection_ ? kStateOpen : 0;
}

void OdbcConnection::beginTrans() {
    // Transactions do not nest: a second begin raises an error and leaves the first one running.
    if (!connection_)
        raise(AdoError::ObjectClosed);
    if (inTransaction_)
        raise(AdoError::TransactionExists);
    if (!transactionsSupported_)
        raise(AdoError::NotCapable, "the driver has no transactions");
    // ODBC has no call to begin a transaction; with autocommit off, the next statement starts one.
    // The flag is set only once the driver has accepted this.
    connection_->check(SQLSetConnectAttr(connection_->get(), SQL_ATTR_AUTOCOMMIT,
                                         integerAttribute(SQL_AUTOCOMMIT_OFF), 0));
    inTransaction_ = true;
}

void OdbcConnection::commitTrans() {
    endTransaction(SQL_COMMIT);
}

void OdbcConnection::rollbackTrans() {
    endTransaction(SQL_ROLLBACK);
}

void OdbcConnection::endTransaction(SQLSMALLINT completion) {
    if (!connection_)
        raise(AdoError::ObjectClosed);
    if (!inTransaction_)
        raise(AdoError::NoTransaction);
    // A failed end leaves the transaction open, so a rollback can still follow.
    connection_->check(SQLEndTran(SQL_HANDLE_DBC, connection_->get(), completion));
    // Cleared before autocommit is restored: the work has already ended by now, so a failure in
    // the next call must not let it be ended a second time.
    inTransaction_ = false;
    connection_->check(SQLSetConnectAttr(connection_->get(), SQL_ATTR_AUTOCOMMIT,
                                         integerAttribute(SQL_AUTOCOMMIT_ON), 0));
}

// Order matters: ODBC refuses to disconnect while a transaction is open, and the handle may be
// released only after the disconnect. Calling this on a closed connection does nothing.
void OdbcConnection::disconnect() {
    if (!connection_)
        return;
    // Work never committed is not kept.
    if (inTransaction_)
        SQLEndTran(SQL_HANDLE_DBC, connection_->get(), SQL_ROLLBACK);
    inTransaction_ = false;
    SQLDisconnect(connection_->get());
    connection_.reset();
}

SQLHDBC OdbcConnection::handle() const {
    if (!connection_)
        raise(AdoError::ObjectClosed);
    return connection_->get();
}

SQLUINTEGER OdbcConnection::scrollOptions() const {
    // A bit mask with one bit for each kind of cursor the driver offers. The connection must be
    // open; supports() checks that before it asks.
    SQLUINTEGER options = 0;
    connection_->check(SQLGetInfo(handle(), SQL_SCROLL_OPTIONS, &options, sizeof options, nullptr));
    return options;
}

// Recordset

OdbcRecordset::~OdbcRecordset() = default;

// statement_ alone marks a recordset as open. Properties are refused while it is set, because the
// running statement would not follow them.
void OdbcRecordset::requireClosed() const {
    if (statement_)
        raise(AdoError::ObjectOpen);
}

void OdbcRecordset::requireOpen() const {
    if (!statement_)
        raise(AdoError::ObjectClosed);
}

void OdbcRecordset::requireCurrentRecord() const {
    requireOpen();
    // Either flag means the position is before the first row or after the last, where row_ is
    // empty.
    if (bof_ || eof_)
        raise(AdoError::NoCurrentRecord);
}

void OdbcRecordset::requireScrollable() const {
    requireOpen();
    // A forward-only cursor can only step ahead, so every move except moveNext() passes through
    // this check.
    if (!scrollable_)
        raise(AdoError::CannotFetchBackward);
}

void OdbcRecordset::setSource(const std::u16string& source) {
    requireClosed();
    source_ = source;
}

void OdbcRecordset::setActiveConnection(const std::shared_ptr<Connection>& connection) {
    requireClosed();
    connection_ = odbcConnectionOf(connection);
}

// Server-side cursors are the only ones offered, so there is nothing to keep.
void OdbcRecordset::setCursorLocation(std::int32_t location) {
    requireClosed();
    constexpr std::int32_t kUseClient = 3;
    if (location == kUseClient)
        raise(AdoError::NotCapable, "only server-side cursors are offered");
    if (location != kUseServer)
        raise(AdoError::InvalidArgument, "CursorLocation");
}

// Takes an ADO cursor type and tests its bit in the driver's mask: 3 looks for SQL_SO_STATIC.
// Unspecified and unknown types give false without asking the driver. The active connection must
// be set and open, or this raises an error.
bool OdbcRecordset::supports(std::int32_t cursorOptions) {
    const OdbcConnection& connection = openConnection(connection_);
    const CursorTypeRow* row = cursorTypeRow(cursorOptions);
    return row && (connection.scrollOptions() & row->scrollOption) != 0;
}

void OdbcRecordset::setCursorType(std::int32_t cursorType) {
    requireClosed();
    // Unspecified is kept as it is and becomes forward-only in open().
    if (cursorType != kUnspecified && !cursorTypeRow(cursorType))
        raise(AdoError::InvalidArgument, "CursorType");
    cursorType_ = cursorType;
}

void OdbcRecordset::setLockType(std::int32_t lockType) {
    requireClosed();
    // Unspecified is kept as it is and becomes read-only in open().
    if (lockType != kUnspecified && !lockTypeRow(lockType))
        raise(AdoError::InvalidArgument, "LockType");
    lockType_ = lockType;
}

// Runs the source and moves to the first row. Everything is prepared in locals and stored in the
// members only once the columns are known, so an error before that leaves the recordset closed.
void OdbcRecordset::open() {
    requireClosed();
    const OdbcConnection& connection = openConnection(connection_);
    requireText(source_, "the source");
    const CursorTypeRow* cursor = cursorTypeRow(cursorType_);
    const LockTypeRow* lock = lockTypeRow(lockType_);
    const std::array<SQLULEN, 2> cursorAndConcurrency = {
        cursor ? cursor->odbcType : SQL_CURSOR_FORWARD_ONLY,
        lock ? lock->concurrency : SQL_CONCUR_READ_ONLY};
    auto statement = executeDirect(connection, source_, &cursorAndConcurrency);

    SQLSMALLINT columns = 0;
    statement->check(SQLNumResultCols(statement->get(), &columns));
    if (columns == 0) {
        // A statement without rows leaves the recordset closed, as in ADO.
        drainResults(*statement);
        return;
    }
    std::vector<std::u16string> names;
    // ODBC numbers columns from 1, whereas names_ and row_ are indexed from 0.
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
        std::vector<SQLCHAR> name(256);
        SQLSMALLINT length = 0;
        // The first try holds names of up to 255 bytes. A 300-byte name reports its full length,
        // the buffer grows to 301 to fit the closing NUL, and the second try reads it whole.
        for (int attempt = 0; attempt < 2; ++attempt) {
            statement->check(SQLDescribeCol(statement->get(), column, name.data(),
                                            static_cast<SQLSMALLINT>(name.size()), &length, nullptr,
                                            nullptr, nullptr, nullptr));
            if (static_cast<std::size_t>(length) < name.size())
                break;
            name.resize(static_cast<std::size_t>(length) + 1);
        }
        // Keeps the view inside the buffer if the name was cut off on the second try too.
        const std::size_t size = std::min(static_cast<std::size_t>(length), name.size() - 1);
        names.push_back(
            text::toUtf16(std::string_view(reinterpret_cast<const char*>(name.data()), size)));
    }
    // Read back because the driver may have substituted another cursor for the one requested. If
    // the query fails, the recordset counts as forward-only, which rules out backward moves.
    SQLULEN actualType = SQL_CURSOR_FORWARD_ONLY;
    SQLGetStmtAttr(statement->get(), SQL_ATTR_CURSOR_TYPE, &actualType, 0, nullptr);

    // fetch() reads these three members, so they have to be set before the first row is fetched.
    statement_ = std::move(statement);
    names_ = std::move(names);
    scrollable_ = actualType != SQL_CURSOR_FORWARD_ONLY;
    try {
        // A result without rows sets both flags, and the recordset is open but has no current
        // record.
        const bool hasRow = fetch(scrollable_ ? SQL_FETCH_FIRST : SQL_FETCH_NEXT);
        bof_ = eof_ = !hasRow;
    } catch (...) {
        // Without this, a failed first fetch would leave the recordset looking open.
        close();
        throw;
    }
}

std::int32_t OdbcRecordset::state() {
    return statement_ ? kStateOpen : 0;
}

// The source, connection and cursor settings stay, so the recordset can be opened again with them.
void OdbcRecordset::close() {
    requireOpen();
    statement_.reset();
    names_.clear();
    row_.clear();
    bof_ = eof_ = true;
}

SQLULEN OdbcRecordset::odbcCursorType() const {
    requireOpen();
    // Asks the statement itself, so the answer is the cursor in use, which may differ from the one
    // requested.
    SQLULEN type = SQL_CURSOR_FORWARD_ONLY;
    statement_->check(SQLGetStmtAttr(statement_->get(), SQL_ATTR_CURSOR_TYPE, &type, 0, nullptr));
    return type;
}

bool OdbcRecordset::bof() const {
    requireOpen();
    return bof_;
}

bool OdbcRecordset::eof() const {
    requireOpen();
    return eof_;
}

// Moves the cursor and copies the row it lands on; false means there was none. Forward-only
// cursors ignore the orientation, and their callers pass only SQL_FETCH_NEXT.
bool OdbcRecordset::fetch(SQLSMALLINT orientation) {
    const SQLRETURN rc = scrollable_ ? SQLFetchScroll(statement_->get(), orientation, 0)
                                     : SQLFetch(statement_->get());
    // Cleared before the result is examined, so the former row does not linger when there is no
    // new one or the fetch failed.
    row_.clear();
    if (rc == SQL_NO_DATA)
        return false;
    statement_->check(rc);
    readRow();
    return true;
}

// Fields are read as UTF-8, which every driver here gives correctly, in
// pieces as long as they are.
void OdbcRecordset::readRow() {
    constexpr std::size_t kChunkBytes = 4096;
    std::array<char, kChunkBytes> chunk{};
    // Columns are read once each and in ascending order, since ODBC drivers need not allow
    // SQLGetData in any other order.
    for (SQLUSMALLINT column = 1; column <= names_.size(); ++column) {
        std::optional<std::string> value;
        // Repeated calls for one column return successive pieces of its value, and SQL_NO_DATA
        // once nothing is left.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(statement_->get(), column, SQL_C_CHAR, chunk.data(),
                                            sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            statement_->check(rc);
            // A database null leaves value unset and ends up as nullopt. An empty string arrives
            // with indicator 0 and is stored as empty text, so the two remain distinct.
            if (indicator == SQL_NULL_DATA)
                break;
            if (!value)
                value.emplace();
            // One byte of each chunk goes to the closing NUL. The indicator gives the bytes left
            // before the call: a 5000-byte value reports 5000 and yields 4095, then reports 905
            // and is complete.
            const std::size_t capacity = kChunkBytes - 1;
            const bool complete = indicator != SQL_NO_TOTAL && indicator >= 0 &&
                                  static_cast<std::size_t>(indicator) <= capacity;
            if (complete) {
                value->append(chunk.data(), static_cast<std::size_t>(indicator));
                break;
            }
            value->append(chunk.data(), capacity);
        }
        // Converted only after the pieces are joined, because a chunk boundary may fall inside a
        // multi-byte UTF-8 character.
        row_.push_back(value ? std::optional<std::u16string>(text::toUtf16(*value)) : std::nullopt);
    }
}

// From before the first row this moves to the first one. Stepping past the last row is allowed
// once and sets eof_; a further call raises NoCurrentRecord, as does any call on an empty
// recordset.
void OdbcRecordset::moveNext() {
    requireOpen();
    if (eof_)
        raise(AdoError::NoCurrentRecord);
    eof_ = !fetch(SQL_FETCH_NEXT);
    bof_ = false;
}

// The mirror image of moveNext(): from past the end it returns to the last row, and stepping
// before the first row sets bof_.
void OdbcRecordset::movePrevious() {
    requireScrollable();
    if (bof_)
        raise(AdoError::NoCurrentRecord);
    bof_ = !fetch(SQL_FETCH_PRIOR);
    eof_ = false;
}

void OdbcRecordset::moveFirst() {
    requireScrollable();
    // Both flags are set together, since a missing first row means the result is empty.
    bof_ = eof_ = !fetch(SQL_FETCH_FIRST);
}

void OdbcRecordset::moveLast() {
    requireScrollable();
    bof_ = eof_ = !fetch(SQL_FETCH_LAST);
}

std::size_t OdbcRecordset::fieldCount() const {
    requireOpen();
    return names_.size();
}

const std::u16string& OdbcRecordset::fieldName(std::size_t index) const {
    requireOpen();
    if (index >= names_.size())
        raise(AdoError::ItemNotFound);
    return names_[index];
}

// The reference points into row_, so it is valid only until the next move or close().
const std::optional<std::u16string>& OdbcRecordset::field(std::size_t index) const {
    requireCurrentRecord();
    if (index >= row_.size())
        raise(AdoError::ItemNotFound);
    return row_[index];
}

// The first match wins when several columns share a name; the others can be reached only by index.
const std::optional<std::u16string>& OdbcRecordset::field(std::u16string_view name) const {
    requireCurrentRecord();
    for (std::size_t index = 0; index < names_.size(); ++index)
        if (equalsIgnoringCase(names_[index], name))
            return row_[index];
    raise(AdoError::ItemNotFound, text::toUtf8(name));
}

// Command

void OdbcCommand::setActiveConnection(const std::shared_ptr<Connection>& connection) {
    connection_ = odbcConnectionOf(connection);
}

void OdbcCommand::setCommandType(std::int32_t commandType) {
    // Nothing is stored, as text is the only type accepted.
    if (commandType != kCmdText)
        raise(AdoError::NotCapable, "only text commands are offered");
}

void OdbcCommand::setCommandText(const std::u16string& commandText) {
    commandText_ = commandText;
}

// Returns only after every result of the batch has been passed, so an error in a later statement
// is raised here, before ExecuteCmd goes on to commit.
void OdbcCommand::execute() {
    const OdbcConnection& connection = openConnection(connection_);
    requireText(commandText_, "the command text");
    const auto statement = executeDirect(connection, commandText_, nullptr);
    drainResults(*statement);
}

// Factory

std::shared_ptr<Connection> OdbcDataAccess::newConnection() {
    // Shared ownership lets a recordset or command keep using its connection after the client has
    // stored another one.
    return std::make_shared<OdbcConnection>();
}

std::shared_ptr<Recordset> OdbcDataAccess::newRecordset() {
    return std::make_shared<OdbcRecordset>();
}

std::unique_ptr<Command> OdbcDataAccess::newCommand() {
    return std::make_unique<OdbcCommand>();
}

} // namespace quarto::odbc
