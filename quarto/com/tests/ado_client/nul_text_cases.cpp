#include "method_cases.h"
#include "quarto_session.h"
#include "report.h"

#include <cwchar>

namespace ado_client {
namespace {

// The error number a "number CR LF description" message starts with.
bool leadingNumber(const std::wstring& text, long& number) {
    const auto lineBreak = text.find(L"\r\n");
    if (lineBreak == std::wstring::npos || lineBreak == 0)
        return false;
    wchar_t* end = nullptr;
    number = std::wcstol(text.c_str(), &end, 10);
    return end == text.c_str() + lineBreak;
}

bool carriesText(const std::vector<std::wstring>& calls) {
    for (const auto& line : calls)
        if (line.find(L" Execute(") != std::wstring::npos ||
            line.find(L"Recordset#2 call Open(") != std::wstring::npos ||
            line.find(L"\\0") != std::wstring::npos)
            return true;
    return false;
}

} // namespace

// Drivers may stop reading at a NUL, which would run only the first part of a
// statement: SQL text holding one never reaches ADO.
void checkNulInSqlText(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    const std::wstring sql(L"DELETE FROM Loans\0 WHERE Id = 7", 31);
    {
        Session session(fake, capture, true);
        Outcome outcome;
        session.executeCmd(outcome, sql, 0);
        std::wstring odd;
        const auto shown = session.messages(odd);
        long number = 0;
        const bool oneMessage = shown.size() == 1 && odd.empty() && leadingNumber(shown[0], number);
        check(L"ExecuteCmd refuses SQL text with a NUL",
              !carriesText(session.calls()) && oneMessage && outcome.status == S_OK &&
                  outcome.value.vt == VT_I4 && number != 0 &&
                  outcome.value.lVal == std::labs(number),
              summary(outcome) + L" " + (shown.empty() ? L"no message" : shown[0]));
    }
    {
        Session session(fake, capture, true);
        IDispatch* rsName = nullptr;
        Outcome outcome;
        session.createRecordset(outcome, &rsName, 1, 0, sql);
        std::wstring odd;
        const auto shown = session.messages(odd);
        long number = 0;
        const bool oneMessage = shown.size() == 1 && odd.empty() && leadingNumber(shown[0], number);
        check(L"CreateRecordset refuses a source with a NUL",
              !carriesText(session.calls()) && oneMessage && outcome.status == S_OK &&
                  outcome.value.vt == VT_I4 && number != 0 && outcome.value.lVal == number,
              summary(outcome) + L" " + (shown.empty() ? L"no message" : shown[0]));
        if (rsName != nullptr)
            rsName->Release();
    }
}

} // namespace ado_client
