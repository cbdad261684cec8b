/*
 * Test doubles for the data access, notifier and installer interfaces, which show a test the calls
 * made on them and let it steer the outcome. FakeDataAccess creates connections, recordsets and
 * commands and owns the log they write to, so their calls interleave in one ordered list. Their
 * operations go through FakeObject::record, which logs, runs a hook and may throw before the fake
 * changes or returns its own state. The notifier and installer fakes keep separate lists and do
 * not appear in that log.
 */
#pragma once

#include "automation/automation_error.h"
#include "data_access.h"
#include "installer.h"
#include "notifier.h"
#include "text/utf_convert.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarto::testing {

// Every call on every fake object, in order, as "object.operation(arguments)".
using CallLog = std::vector<std::string>;

// The parts every fake object shares: a name, the log, errors to raise on
// chosen operations, and a hook that runs inside a chosen operation (to act
// as a client that changes things while a method runs).
class FakeObject {
public:
    // The log is held by reference, so it must outlive the fake; a fake made by FakeDataAccess
    // must not be called after that factory is destroyed.
    FakeObject(CallLog& log, std::string objectName) : name(std::move(objectName)), log_(log) {}

    // Keyed by the bare operation name, such as "open", without the object's name. An entry stays
    // until it is removed, so each later call of that operation throws again.
    std::map<std::string, automation::AutomationError> failures;
    std::map<std::string, std::function<void()>> during;
    const std::string name;

protected:
    // Logs first, so a call that fails still shows up: with failures["open"] set on cnn1, open
    // with user "u" and password "p" leaves "cnn1.open(u,p)" in the log and then throws.
    void record(const std::string& operation, const std::string& arguments = "") {
        log_.push_back(name + "." + operation + "(" + arguments + ")");
        if (const auto hook = during.find(operation); hook != during.end())
            hook->second();
        // Looked up after the hook has run, so a hook can add or remove the failure for the very
        // call it is running in.
        if (const auto failure = failures.find(operation); failure != failures.end())
            throw failure->second;
    }

    static std::string utf8(const std::u16string& text) { return text::toUtf8(text); }
    static std::string nameOf(const std::shared_ptr<Connection>& connection);

private:
    CallLog& log_;
};

class FakeConnection final : public Connection, public FakeObject {
public:
    using FakeObject::FakeObject;

    void setCommandTimeout(std::int32_t seconds) override {
        record("setCommandTimeout", std::to_string(seconds));
    }
    void setProvider(const std::u16string& provider) override {
        record("setProvider", utf8(provider));
    }
    void setConnectionString(const std::u16string& connectionString) override {
        record("setConnectionString", utf8(connectionString));
    }
    void open(const std::u16string& userId, const std::u16string& password) override {
        record("open", utf8(userId) + "," + utf8(password));
        // Reached only when record did not throw, so a failed open leaves the state as it was.
        stateValue = stateAfterOpen;
    }
    std::int32_t state() override {
        record("state");
        // Read after record, so a hook on "state" can change the value this same call returns.
        return stateValue;
    }
    void beginTrans() override { record("beginTrans"); }
    void commitTrans() override { record("commitTrans"); }
    void rollbackTrans() override { record("rollbackTrans"); }

    std::int32_t stateValue = 0;
    std::int32_t stateAfterOpen = kStateOpen;
};

// Defined here because the dynamic_cast needs FakeConnection to be complete. A null pointer logs
// as "nothing" and a Connection of another class as "foreign".
inline std::string FakeObject::nameOf(const std::shared_ptr<Connection>& connection) {
    if (!connection)
        return "nothing";
    const auto* fake = dynamic_cast<const FakeConnection*>(connection.get());
    return fake ? fake->name : "foreign";
}

class FakeRecordset final : public Recordset, public FakeObject {
public:
    using FakeObject::FakeObject;

    void setSource(const std::u16string& source) override { record("setSource", utf8(source)); }
    void setActiveConnection(const std::shared_ptr<Connection>& connection) override {
        record("setActiveConnection", nameOf(connection));
    }
    void setCursorLocation(std::int32_t location) override {
        record("setCursorLocation", std::to_string(location));
    }
    bool supports(std::int32_t cursorOptions) override {
        record("supports", std::to_string(cursorOptions));
        return supportsAnswer;
    }
    void setCursorType(std::int32_t cursorType) override {
        record("setCursorType", std::to_string(cursorType));
    }
    void setLockType(std::int32_t lockType) override {
        record("setLockType", std::to_string(lockType));
    }
    void open() override {
        record("open");
        stateValue = stateAfterOpen;
    }
    std::int32_t state() override {
        record("state");
        return stateValue;
    }

    bool supportsAnswer = true;
    std::int32_t stateValue = 0;
    std::int32_t stateAfterOpen = kStateOpen;
};

class FakeCommand final : public Command, public FakeObject {
public:
    using FakeObject::FakeObject;

    void setActiveConnection(const std::shared_ptr<Connection>& connection) override {
        record("setActiveConnection", nameOf(connection));
        // Passing null detaches the command, so a later execute fails again.
        hasConnection = connection != nullptr;
    }
    void setCommandType(std::int32_t commandType) override {
        record("setCommandType", std::to_string(commandType));
    }
    void setCommandText(const std::u16string& commandText) override {
        record("setCommandText", utf8(commandText));
    }
    // Like ADO, a command without a connection fails only when it runs.
    void execute() override {
        // An entry in failures for "execute" throws here, ahead of the missing-connection error.
        record("execute");
        if (!hasConnection)
            throw automation::AutomationError(
                3709, "The connection cannot be used to perform this operation.");
    }

    bool hasConnection = false;
};

// Makes fakes named cnn1, rs1, cmd1, ... and lets a test prepare each one
// before the method sees it.
class FakeDataAccess final : public DataAccess {
public:
    std::shared_ptr<Connection> newConnection() override {
        // The number comes from the connections already stored: with two in the list, the next is
        // cnn3. Released ones keep their slot, so their numbers are not given out again.
        auto connection =
            std::make_shared<FakeConnection>(log, "cnn" + std::to_string(connections.size() + 1));
        log.push_back("new " + connection->name);
        // Runs before the caller gets the object, so failures set here can hit its very first
        // call.
        if (prepareConnection)
            prepareConnection(*connection);
        connections.push_back(connection);
        return connection;
    }
    std::shared_ptr<Recordset> newRecordset() override {
        auto recordset =
            std::make_shared<FakeRecordset>(log, "rs" + std::to_string(recordsets.size() + 1));
        log.push_back("new " + recordset->name);
        if (prepareRecordset)
            prepareRecordset(*recordset);
        recordsets.push_back(recordset);
        return recordset;
    }
    std::unique_ptr<Command> newCommand() override {
        auto command = std::make_unique<FakeCommand>(log, "cmd" + std::to_string(++commands));
        log.push_back("new " + command->name);
        if (prepareCommand)
            prepareCommand(*command);
        return command;
    }

    CallLog log;
    std::function<void(FakeConnection&)> prepareConnection;
    std::function<void(FakeRecordset&)> prepareRecordset;
    std::function<void(FakeCommand&)> prepareCommand;
    // Weak, so the list does not prolong a connection's life; lock() gives null once the last
    // owner has let go of it.
    std::vector<std::weak_ptr<FakeConnection>> connections;
    std::vector<std::weak_ptr<FakeRecordset>> recordsets;
    int commands = 0;
};

struct Message {
    std::u16string text;
    std::u16string caption;

    bool operator==(const Message&) const = default;
};

class RecordingNotifier final : public Notifier {
public:
    void showMessage(const std::u16string& text, const std::u16string& caption) override {
        messages.push_back({text, caption});
    }

    std::vector<Message> messages;
};

struct InstallerCall {
    std::uint16_t request;
    std::u16string driver;
    std::u16string attributes;

    bool operator==(const InstallerCall&) const = default;
};

class RecordingInstaller final : public Installer {
public:
    std::int32_t configDataSource(std::uint16_t request, const std::u16string& driver,
                                  const std::u16string& attributes) override {
        // Stored before the throw, so a failed call is listed too.
        calls.push_back({request, driver, attributes});
        if (failure)
            throw *failure;
        return result;
    }

    std::vector<InstallerCall> calls;
    std::int32_t result = 1;
    std::optional<automation::AutomationError> failure;
};

} // namespace quarto::testing
