#pragma once

#include "com_ptr.h"
#include "data_access.h"

#include <windows.h>

#include <memory>
#include <oaidl.h>

namespace quarto::com {

// The core's objects over ADO's Connection, Recordset and Command, driven
// through IDispatch by ADO's member names. Each holds one reference to its
// automation object.
class AdoConnection final : public Connection {
public:
    explicit AdoConnection(comkit::ComPtr<IDispatch> object) : object_(std::move(object)) {}
    IDispatch* dispatch() const { return object_.get(); }

    void setCommandTimeout(std::int32_t seconds) override;
    void setProvider(const std::u16string& provider) override;
    void setConnectionString(const std::u16string& connectionString) override;
    void open(const std::u16string& userId, const std::u16string& password) override;
    std::int32_t state() override;
    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;

private:
    comkit::ComPtr<IDispatch> object_;
};

class AdoRecordset final : public Recordset {
public:
    explicit AdoRecordset(comkit::ComPtr<IDispatch> object) : object_(std::move(object)) {}
    IDispatch* dispatch() const { return object_.get(); }

    void setSource(const std::u16string& source) override;
    void setActiveConnection(const std::shared_ptr<Connection>& connection) override;
    void setCursorLocation(std::int32_t location) override;
    bool supports(std::int32_t cursorOptions) override;
    void setCursorType(std::int32_t cursorType) override;
    void setLockType(std::int32_t lockType) override;
    void open() override;
    std::int32_t state() override;

private:
    comkit::ComPtr<IDispatch> object_;
};

class AdoCommand final : public Command {
public:
    explicit AdoCommand(comkit::ComPtr<IDispatch> object) : object_(std::move(object)) {}

    void setActiveConnection(const std::shared_ptr<Connection>& connection) override;
    void setCommandType(std::int32_t commandType) override;
    void setCommandText(const std::u16string& commandText) override;
    void execute() override;

private:
    comkit::ComPtr<IDispatch> object_;
};

// Any automation object the client hands over as a connection or recordset,
// and back. No object stays no object. Unwrapping gives a borrowed pointer.
std::shared_ptr<Connection> wrapConnection(IDispatch* object);
std::shared_ptr<Recordset> wrapRecordset(IDispatch* object);
IDispatch* dispatchOf(const std::shared_ptr<Connection>& connection);
IDispatch* dispatchOf(const std::shared_ptr<Recordset>& recordset);

} // namespace quarto::com
