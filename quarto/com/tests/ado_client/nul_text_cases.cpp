#include "method_cases.h"
#include "quarto_session.h"
#include "report.h"

#include <cwchar>
#include <functional>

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
    const struct {
        const wchar_t* name;
        std::function<void(Session&, Outcome&)> run;
        // The result for the error number the message shows.
        std::function<long(long)> result;
    } rows[] = {
        {L"ExecuteCmd refuses SQL text with a NUL",
         [&](Session& s, Outcome& o) { s.executeCmd(o, sql, 0); },
         [](long number) { return std::labs(number); }},
        {L"CreateRecordset refuses a source with a NUL",
         [&](Session& s, Outcome& o) {
             comkit::ComPtr<IDispatch> rsName;
             s.createRecordset(o, rsName.addressOf(), 1, 0, sql);
         },
         [](long number) { return number; }},
    };
    for (const auto& row : rows) {
        Session session(fake, capture, true);
        Outcome outcome;
        row.run(session, outcome);
        std::wstring odd;
        const auto shown = session.messages(odd);
        long number = 0;
        const bool oneMessage = shown.size() == 1 && odd.empty() && leadingNumber(shown[0], number);
        const bool reachedAdo = carriesText(session.calls());
        const bool numbered = oneMessage && number != 0;
        // The result is the number the message shows, as each method gives it.
        const std::wstring expected =
            L"kept from ADO; one numbered message; " + hex(S_OK) + L" I4 " +
            (numbered ? std::to_wstring(row.result(number)) : std::wstring(L"(its number)"));
        const std::wstring got =
            std::wstring(reachedAdo ? L"reached ADO; " : L"kept from ADO; ") +
            (numbered ? std::wstring(L"one numbered message; ")
                      : std::to_wstring(shown.size()) + L" messages" + odd + L"; ") +
            summary(outcome);
        check(row.name, got == expected, expected, got);
    }
}

} // namespace ado_client
