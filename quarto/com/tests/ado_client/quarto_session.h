#pragma once

// One test's Quarto.clsDatabase, late-bound, with the fake ADO's journal and
// the message boxes it showed read back after each step.
#include "com_ptr.h"
#include "dispatch_call.h"
#include "fake_ado_link.h"
#include "message_capture.h"
#include "report.h"

#include <optional>
#include <string>
#include <vector>

namespace ado_client {

// How the optional strUName and strUPass reach ConnectToDatabase.
enum class Credentials {
    Left,    // not passed at all
    Omitted, // passed as omitted (VT_ERROR, DISP_E_PARAMNOTFOUND)
    Empty,   // passed as empty strings
    Given,
};

class Session {
public:
    // Resets the fake ADO and creates a new object; `connected` first opens a
    // connection ("Connection#1") and starts the journal after it.
    Session(FakeAdo& fake, quarto::testing::MessageCapture& capture, bool connected);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ready() const { return static_cast<bool>(database_); }
    IDispatch* database() const { return database_.get(); }
    FakeAdo& fake() { return fake_; }

    void connect(Outcome& outcome, const std::wstring& dsn, Credentials credentials,
                 const std::wstring& user = L"", const std::wstring& password = L"");
    // rsName goes by reference: `slot` sees what the method writes through.
    void createRecordset(Outcome& outcome, IDispatch** slot, long lockType, long cursorType,
                         const std::wstring& source);
    void executeCmd(Outcome& outcome, const std::wstring& sql, short databaseType);
    comkit::ComPtr<IDispatch> connection();
    HRESULT setConnection(IDispatch* connection);
    // The name the fake journals for `object` ("Recordset#2"), found by asking
    // its State; the journal then goes on after that call.
    std::wstring nameOf(IDispatch* object);

    // Journal lines since the last call (or since the session began).
    std::vector<std::wstring> calls();
    // Message texts shown since the last call; any box that was not the
    // component's plain one (caption "Quarto", no icon, only OK, no owner) is
    // also described in `odd`.
    std::vector<std::wstring> messages(std::wstring& odd);

private:
    FakeAdo& fake_;
    quarto::testing::MessageCapture& capture_;
    comkit::ComPtr<IDispatch> database_;
    std::size_t journalMark_ = 0;
};

// Expected outcomes as Outcome::summary() spells them.
std::wstring returnsI2(short value);
std::wstring returnsI4(long value);
std::wstring raises(HRESULT scode, const std::wstring& description);

// Checks `name`'s result value, calls and messages as a group.
void checkStep(const Named& name, Session& session, const Outcome& outcome,
               const std::wstring& expectedValue, const std::vector<std::wstring>& expectedCalls,
               const std::vector<std::wstring>& expectedMessages);

} // namespace ado_client
