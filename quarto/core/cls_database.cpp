/*
 * Opens a connection, opens recordsets on it, executes SQL and registers data sources, turning
 * failures into a message and a number. Each public method runs its work as a lambda inside
 * trapErrors and looks at the returned error only afterwards. The stored connection is the shared
 * state: ConnectToDatabase replaces it, and CreateRecordset and ExecuteCmd work on whatever it
 * holds, so a connection has to be stored and opened before they can succeed.
 */
#include "cls_database.h"

#include "attribute_list.h"
#include "automation/automation_error.h"
#include "driver_table.h"
#include "text/utf_convert.h"

#include <new>
#include <optional>

namespace quarto {
namespace {

using automation::AutomationError;
using automation::HostError;

constexpr std::int32_t kCommandTimeoutSeconds = 20;
constexpr std::u16string_view kOdbcProvider = u"MSDASQL";

// Runs `work` and hands back the error it raised, as the methods' error
// handlers see it.
template <typename Work> std::optional<AutomationError> trapErrors(Work&& work) {
    // Only these two exception types are turned into a value; any other passes through to the
    // caller. Running out of memory becomes a host error, so it is reported like the rest.
    try {
        work();
        return std::nullopt;
    } catch (const AutomationError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return AutomationError(HostError::OutOfMemory);
    }
}

// Using an empty object reference is the host's error 91.
template <typename Object> Object& use(const std::shared_ptr<Object>& object) {
    if (!object)
        throw AutomationError(HostError::ObjectNotSet);
    return *object;
}
template <typename Object> Object& use(const std::unique_ptr<Object>& object) {
    if (!object)
        throw AutomationError(HostError::ObjectNotSet);
    return *object;
}

std::u16string decimal(std::int32_t number) {
    // Digits and a minus sign are ASCII, so widening each char gives the same text in UTF-16.
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string descriptionOf(const AutomationError& error) {
    return text::toUtf16(error.description());
}

std::u16string numberThenDescription(const AutomationError& error) {
    return decimal(error.number()) + u"\r\n" + descriptionOf(error);
}

// Abs on a Long is checked like all of the host's integer arithmetic.
std::int32_t checkedAbs(std::int32_t number) {
    // INT32_MIN has no positive counterpart in 32 bits, so negating it would be undefined
    // behaviour.
    if (number == INT32_MIN)
        throw AutomationError(HostError::Overflow);
    return number < 0 ? -number : number;
}

} // namespace

clsDatabase::clsDatabase(DataAccess& dataAccess, Notifier& notifier, Installer& installer)
    : dataAccess_(dataAccess), notifier_(notifier), installer_(installer) {}

void clsDatabase::notify(const std::u16string& text) {
    notifier_.showMessage(text, std::u16string(kMessageCaption));
}

// Every step reads `cnnDatabase` anew: a connection the client stores in the
// meantime is the one used.
std::int32_t clsDatabase::ConnectToDatabase(const std::u16string& strDSN,
                                            const std::u16string& strUName,
                                            const std::u16string& strUPass) {
    std::int32_t result = 0;
    const auto error = trapErrors([&] {
        // The new object is stored before it is configured, so after a failure cnnDatabase() holds
        // this connection and no longer the former one.
        setCnnDatabase(dataAccess_.newConnection());
        use(cnnDatabase()).setCommandTimeout(kCommandTimeoutSeconds);
        use(cnnDatabase()).setProvider(std::u16string(kOdbcProvider));
        // The text goes in whole as the connection string, so the other settings and the
        // credentials must be in place by the time open() applies them.
        use(cnnDatabase()).setConnectionString(strDSN);
        use(cnnDatabase()).open(strUName, strUPass);
        result = use(cnnDatabase()).state() == kStateOpen ? 0 : -1;
    });
    if (!error)
        return result;
    notify(descriptionOf(*error));
    return error->number();
}

Variant clsDatabase::CreateRecordset(std::shared_ptr<Recordset>& rsName, std::int32_t LockType,
                                     std::int32_t CursorType, const std::u16string& strSource) {
    constexpr std::int16_t kOpened = 0;
    constexpr std::int16_t kNotOpen = -1;
    // The 16-bit constant selects the Variant's first alternative, while the error number returned
    // at the end selects the 32-bit one, so a client can tell -1 "not open" from an error numbered
    // -1.
    Variant result = kNotOpen;
    const auto error = trapErrors([&] {
        // A connection that exists but is closed ends the work quietly: no message, rsName
        // untouched, result -1. An empty reference raises error 91 instead.
        if (use(cnnDatabase()).state() != kStateOpen)
            return;
        rsName = dataAccess_.newRecordset();
        use(rsName).setSource(strSource);
        use(rsName).setActiveConnection(cnnDatabase());
        use(rsName).setCursorLocation(kUseServer);
        // supports() asks the connection, so the active connection has to be set first. If
        // CursorType 3 is not supported, for instance, the recordset gets 1, the keyset cursor.
        use(rsName).setCursorType(use(rsName).supports(CursorType) ? CursorType : kOpenKeyset);
        use(rsName).setLockType(LockType);
        use(rsName).open();
        result = use(rsName).state() == kStateOpen ? kOpened : kNotOpen;
    });
    if (!error)
        return result;
    notify(numberThenDescription(*error));
    return error->number();
}

std::int32_t clsDatabase::ExecuteCmd(const std::u16string& strSQL, std::int16_t nDatabaseType) {
    const bool inTransaction = nDatabaseType == 0;
    const auto error = trapErrors([&] {
        const auto command = dataAccess_.newCommand();
        // Held for the whole call, so that the commit reaches the connection on which the
        // transaction began even if the client stores another one meanwhile.
        const auto connection = cnnDatabase();
        if (inTransaction)
            use(connection).beginTrans();
        use(command).setActiveConnection(cnnDatabase());
        use(command).setCommandType(kCmdText);
        use(command).setCommandText(strSQL);
        use(command).execute();
        if (inTransaction)
            use(connection).commitTrans();
    });
    if (!error)
        return 0;
    // Not trapped again: a failing rollback ends the call with its own error.
    if (inTransaction)
        use(cnnDatabase()).rollbackTrans();
    // Shown after the rollback, so the transaction is not kept open while a message box waits for
    // the user.
    notify(numberThenDescription(*error));
    // An error numbered -5 is returned as 5. This runs outside trapErrors, so an overflow leaves
    // the method as an exception.
    return checkedAbs(error->number());
}

std::int32_t clsDatabase::CreateDSN(const std::u16string& strDSN, std::int16_t intDriverNumber,
                                    const std::u16string& strDatabaseFileName,
                                    const std::u16string& strAppPath,
                                    const std::u16string& strUName, const std::u16string& strPWD) {
    // Number 1 gives "SQL Server"; 17 or -1 lies outside the table and passes an empty name on to
    // the installer.
    const std::u16string driver(DriverName(intDriverNumber));
    std::int32_t result = 0;
    const auto error = trapErrors([&] {
        // The list is built inside the trap, so a parameter refused for holding a NUL ends in a
        // message and 0, and the installer is not called.
        const std::u16string attributes =
            BuildAttributeList({.strDSN = strDSN,
                                .strDatabaseFileName = strDatabaseFileName,
                                .strAppPath = strAppPath,
                                .strUName = strUName,
                                .strPWD = strPWD});
        result = installer_.configDataSource(kOdbcAddDsn, driver, attributes);
    });
    if (!error)
        return result;
    notify(u"Connecting... " + decimal(error->number()) + u" " + descriptionOf(*error));
    // An error must not read as the installer's non-zero success.
    return 0;
}

} // namespace quarto
