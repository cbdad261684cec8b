#include <initguid.h>

#include "ado_errors.h"
#include "method_cases.h"
#include "quarto.h"
#include "quarto_session.h"
#include "report.h"

namespace ado_client {
namespace {

// A BSTR the caller owns, passed by reference.
class Text {
public:
    explicit Text(const wchar_t* text) : value_(SysAllocString(text)) {}
    // A copy would hold the same BSTR and free it a second time.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { SysFreeString(value_); }
    // Lets `&dsn` serve as a BSTR* argument. If the callee replaces the string, the destructor
    // frees the replacement.
    BSTR* operator&() { return &value_; }

private:
    BSTR value_;
};

// GetErrorInfo hands over the thread's error object and clears it, so a second call finds nothing.
// With none set it returns S_FALSE, a success code, hence the comparison with S_OK.
std::wstring errorInfoText() {
    comkit::ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    if (GetErrorInfo(0, info.put()) != S_OK || !info || FAILED(info->GetDescription(&description)))
        return L"(no error info)";
    std::wstring text(description, SysStringLen(description));
    SysFreeString(description);
    return text;
}

comkit::ComPtr<_clsDatabase> early(Session& session) {
    comkit::ComPtr<_clsDatabase> database;
    // The HRESULT is dropped: a failed query leaves the pointer null, which callers report as
    // E_NOINTERFACE.
    session.database()->QueryInterface(IID__clsDatabase, database.putVoid());
    return database;
}

} // namespace

// Through the function table, as a client compiled against the type library calls.
void checkEarlyBound(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    {
        Session session(fake, capture, false);
        const auto database = early(session);
        Text dsn(L"Books");
        LONG result = -2;
        const HRESULT status =
            database ? database->ConnectToDatabase(&dsn, nullptr, nullptr, &result) : E_NOINTERFACE;
        checkShown(L"early ConnectToDatabase with no credentials",
                   hex(status) + L" " + std::to_wstring(result), hex(S_OK) + L" 0");
        const auto calls = session.calls();
        checkShown(L"early ConnectToDatabase opens with empty credentials",
                   std::to_wstring(calls.size()) + L" calls, the fifth " +
                       (calls.size() > 4 ? calls[4] : L"missing"),
                   L"6 calls, the fifth Connection#1 call Open(BSTR \"\", BSTR \"\", BSTR \"\", "
                   L"I4 -1)");

        comkit::ComPtr<_Recordset> rsName;
        LockTypeEnum lock = adLockOptimistic;
        CursorTypeEnum cursor = adOpenStatic;
        Text source(L"SELECT * FROM Books");
        VARIANT value;
        VariantInit(&value);
        const HRESULT created = database ? database->CreateRecordset(rsName.addressOf(), &lock,
                                                                     &cursor, &source, &value)
                                         : E_NOINTERFACE;
        checkShown(L"early CreateRecordset writes rsName through",
                   hex(created) + L" " + describe(value) + L", rsName " +
                       session.nameOf(rsName.get()),
                   hex(S_OK) + L" I2 0, rsName Recordset#1");
    }
    {
        Session session(fake, capture, false);
        const auto database = early(session);
        Text sql(L"DELETE FROM Loans");
        short inTransaction = 0;
        LONG result = -2;
        const HRESULT status =
            database ? database->ExecuteCmd(&sql, &inTransaction, &result) : E_NOINTERFACE;
        const std::wstring description = errorInfoText();
        std::wstring odd;
        const auto shown = session.messages(odd);
        checkShown(L"early ExecuteCmd: the rollback's failure is the call's result",
                   hex(status) + L" [" + description + L"] " + std::to_wstring(shown.size()) +
                       L" messages" + odd,
                   hex(kObjectNotSet.scode) + L" [" + kObjectNotSet.description + L"] 0 messages");
    }
    checkNumber(L"early-bound calls leave no ADO object behind", fake.liveTotal(), 0);
}

} // namespace ado_client
