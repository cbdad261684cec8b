/*
 * Turns the core's calls into late-bound property puts, gets and method calls on ADO objects. They
 * run through adoCall, so a dispatch failure reaches the core as an AutomationError with ADO's
 * number and description. Settings are stored on the ADO object one by one, and the open and
 * execute calls then leave the matching arguments out, so the properties must be set first. wrap
 * and unwrap translate between raw automation pointers and the core's shared ones.
 */
#include "ado_objects.h"

#include "ado_call.h"

namespace quarto::com {
namespace {

void put(IDispatch* object, const wchar_t* name, const VARIANT& value) {
    adoCall([&] { comkit::putProperty(object, name, value); });
}

// The conversion stays outside adoCall because longValue raises its own mismatch error, which
// needs no translation.
std::int32_t getLong(IDispatch* object, const wchar_t* name) {
    comkit::Variant value;
    adoCall([&] { comkit::getProperty(object, name, value); });
    return longValue(value);
}

// The method's value, if any, is released unread.
void call(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> arguments) {
    comkit::Variant ignored;
    adoCall([&] { comkit::callMethod(object, name, arguments, &ignored); });
}

// A driver may stop reading at a NUL and run only the first part of a
// statement: such text is refused, as the ODBC adapter refuses it.
const std::u16string& sqlText(const std::u16string& text, std::string_view what) {
    // The cast gives the negative Long that ADO clients see, -2146825287; its low word, 0x0BB9, is
    // ADO's error 3001.
    constexpr auto kInvalidArgument = static_cast<std::int32_t>(0x800A0BB9); // adErrInvalidArgument
    // The string carries its length, so find also sees text behind a NUL. Cut at the NUL, "DELETE
    // FROM Loans" NUL " WHERE Id = 1" would lose its condition and empty the table.
    if (text.find(u'\0') != std::u16string::npos)
        throw automation::AutomationError(
            kInvalidArgument,
            "Arguments are of the wrong type, are out of acceptable range, or are "
            "in conflict with one another.: " +
                std::string(what) + " holds a NUL character");
    return text;
}

// Makes a fresh adapter at each call, so two wraps of one object are different shared pointers. To
// test for the same ADO object, compare what dispatchOf returns.
template <class Ado, class Core> std::shared_ptr<Core> wrap(IDispatch* object) {
    if (object == nullptr)
        return nullptr;
    return std::make_shared<Ado>(comkit::ComPtr<IDispatch>::retain(object));
}

// Every object of the core comes from this adapter here; another kind would
// be a fault, refused rather than misread.
template <class Ado, class Core> IDispatch* unwrap(const std::shared_ptr<Core>& object) {
    if (!object)
        return nullptr;
    const auto* ado = dynamic_cast<const Ado*>(object.get());
    if (ado == nullptr)
        throw automation::AutomationError(automation::HostError::InvalidProcedureCall);
    return ado->dispatch();
}

} // namespace

void AdoConnection::setCommandTimeout(std::int32_t seconds) {
    put(dispatch(), L"CommandTimeout", longArgument(seconds));
}
void AdoConnection::setProvider(const std::u16string& provider) {
    put(dispatch(), L"Provider", TextArgument(provider));
}
void AdoConnection::setConnectionString(const std::u16string& connectionString) {
    put(dispatch(), L"ConnectionString", TextArgument(connectionString));
}
void AdoConnection::open(const std::u16string& userId, const std::u16string& password) {
    // The properties set before apply: no connection string, options -1.
    const TextArgument noConnectionString(u"");
    // The argument list holds plain VARIANT copies that share these strings and free nothing, so
    // the owning locals must live until the call returns.
    const TextArgument user(userId);
    const TextArgument secret(password);
    call(dispatch(), L"Open", {noConnectionString, user, secret, longArgument(kUnspecified)});
}
// ADO's State is a set of bits: 0 is closed, 1 is open, and 9 is open while still fetching (1 +
// 8). Callers get the raw number.
std::int32_t AdoConnection::state() {
    return getLong(dispatch(), L"State");
}
// ADO answers BeginTrans with the nesting level; call drops it, so the core cannot learn the depth
// from here.
void AdoConnection::beginTrans() {
    call(dispatch(), L"BeginTrans", {});
}
void AdoConnection::commitTrans() {
    call(dispatch(), L"CommitTrans", {});
}
void AdoConnection::rollbackTrans() {
    call(dispatch(), L"RollbackTrans", {});
}

// The NUL check runs before the put, so refused text leaves the recordset's former Source in
// place.
void AdoRecordset::setSource(const std::u16string& source) {
    put(dispatch(), L"Source", TextArgument(sqlText(source, "the source")));
}
void AdoRecordset::setActiveConnection(const std::shared_ptr<Connection>& connection) {
    put(dispatch(), L"ActiveConnection", objectArgument(dispatchOf(connection)));
}
void AdoRecordset::setCursorLocation(std::int32_t location) {
    put(dispatch(), L"CursorLocation", longArgument(location));
}
// Makes its own callMethod instead of using call, which would discard the answer needed here.
bool AdoRecordset::supports(std::int32_t cursorOptions) {
    comkit::Variant answer;
    adoCall([&] {
        comkit::callMethod(dispatch(), L"Supports", {longArgument(cursorOptions)}, &answer);
    });
    return booleanValue(answer);
}
void AdoRecordset::setCursorType(std::int32_t cursorType) {
    put(dispatch(), L"CursorType", longArgument(cursorType));
}
void AdoRecordset::setLockType(std::int32_t lockType) {
    put(dispatch(), L"LockType", longArgument(lockType));
}
void AdoRecordset::open() {
    // No source and no connection argument: the properties set before apply.
    call(dispatch(), L"Open",
         {missingArgument(), missingArgument(), longArgument(kUnspecified),
          longArgument(kUnspecified), longArgument(kUnspecified)});
}
std::int32_t AdoRecordset::state() {
    return getLong(dispatch(), L"State");
}

// A null connection is passed on as a null object and not refused here; the lack of one shows up
// when the command is executed.
void AdoCommand::setActiveConnection(const std::shared_ptr<Connection>& connection) {
    put(object_.get(), L"ActiveConnection", objectArgument(dispatchOf(connection)));
}
void AdoCommand::setCommandType(std::int32_t commandType) {
    put(object_.get(), L"CommandType", longArgument(commandType));
}
void AdoCommand::setCommandText(const std::u16string& commandText) {
    put(object_.get(), L"CommandText", TextArgument(sqlText(commandText, "the command text")));
}
// The omitted arguments are ADO's RecordsAffected and Parameters. A recordset that Execute returns
// is released by call, so rows never reach the core this way.
void AdoCommand::execute() {
    call(object_.get(), L"Execute",
         {missingArgument(), missingArgument(), longArgument(kUnspecified)});
}

std::shared_ptr<Connection> wrapConnection(IDispatch* object) {
    return wrap<AdoConnection, Connection>(object);
}
std::shared_ptr<Recordset> wrapRecordset(IDispatch* object) {
    return wrap<AdoRecordset, Recordset>(object);
}
IDispatch* dispatchOf(const std::shared_ptr<Connection>& connection) {
    return unwrap<AdoConnection>(connection);
}
IDispatch* dispatchOf(const std::shared_ptr<Recordset>& recordset) {
    return unwrap<AdoRecordset>(recordset);
}

} // namespace quarto::com
