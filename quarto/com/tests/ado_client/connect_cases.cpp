#include "ado_errors.h"
#include "method_cases.h"
#include "quarto_session.h"
#include "report.h"

#include <functional>

namespace ado_client {
namespace {

// The calls of ConnectToDatabase on `connection` up to and including Open.
std::vector<std::wstring> opening(const std::wstring& connection, const std::wstring& dsn,
                                  const std::wstring& user = L"\"\"",
                                  const std::wstring& password = L"\"\"") {
    // The texts must come already quoted, as the journal writes them: a dsn of "Books" with its
    // quotes gives ConnectionString(BSTR "Books"). The first argument of Open stays empty because
    // the connection string was set as a property just before.
    return {
        connection + L" new",
        connection + L" put CommandTimeout(I4 20)",
        connection + L" put Provider(BSTR \"MSDASQL\")",
        connection + L" put ConnectionString(BSTR " + dsn + L")",
        connection + L" call Open(BSTR \"\", BSTR " + user + L", BSTR " + password + L", I4 -1)",
    };
}

// The right operand has to be written as a full vector at the call, since C++ allows no bare
// braced list after a plus sign.
std::vector<std::wstring> operator+(std::vector<std::wstring> lines,
                                    const std::vector<std::wstring>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The count must not exceed the number of lines, or resize would append empty ones. A count of 3
// keeps new, CommandTimeout and Provider: the failing put is journaled too, so it belongs to the
// expected lines.
std::vector<std::wstring> upTo(std::vector<std::wstring> lines, std::size_t count) {
    lines.resize(count);
    return lines;
}

void checkTable(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    const std::wstring books = L"\"Books\"";
    const struct {
        const wchar_t* name;
        std::function<void(FakeAdo&)> arrange;
        std::wstring dsn;
        Credentials credentials;
        std::wstring result;
        std::vector<std::wstring> calls;
        std::vector<std::wstring> messages;
    } rows[] = {
        {L"ConnectToDatabase passes the user name and password",
         [](FakeAdo&) {},
         L"Books",
         Credentials::Given,
         returnsI4(0),
         opening(L"Connection#1", books, L"\"ann\"", L"\"pa;ss\"") +
             std::vector<std::wstring>{L"Connection#1 get State()"},
         {}},
        {L"ConnectToDatabase passes a connection string unchanged",
         [](FakeAdo&) {},
         L"Driver={SQLite3};Database=C:\\Daten\\B\u00FCcher.db; ",
         Credentials::Empty,
         returnsI4(0),
         opening(L"Connection#1",
                 L"\"Driver={SQLite3};Database=C:\\\\Daten\\\\B\\u00FCcher.db; \"") +
             std::vector<std::wstring>{L"Connection#1 get State()"},
         {}},
        {L"ConnectToDatabase with an empty DSN",
         [](FakeAdo&) {},
         L"",
         Credentials::Empty,
         returnsI4(0),
         opening(L"Connection#1", L"\"\"") + std::vector<std::wstring>{L"Connection#1 get State()"},
         {}},
        {L"ConnectToDatabase: State 0 after Open",
         [](FakeAdo& f) { f.answerState(L"Connection", 0); },
         L"Books",
         Credentials::Empty,
         returnsI4(-1),
         opening(L"Connection#1", books) + std::vector<std::wstring>{L"Connection#1 get State()"},
         {}},
        {L"ConnectToDatabase: State 9 (open and busy)",
         [](FakeAdo& f) { f.answerState(L"Connection", 9); },
         L"Books",
         Credentials::Empty,
         returnsI4(-1),
         opening(L"Connection#1", books) + std::vector<std::wstring>{L"Connection#1 get State()"},
         {}},
        {L"ConnectToDatabase: Open fails",
         [](FakeAdo& f) { kDataSourceNotFound.raiseOn(f, L"Connection", L"Open"); },
         L"Books",
         Credentials::Empty,
         returnsI4(kDataSourceNotFound.scode),
         opening(L"Connection#1", books),
         {kDataSourceNotFound.description}},
        {L"ConnectToDatabase: setting the provider fails",
         [](FakeAdo& f) { kProviderNotFound.raiseOn(f, L"Connection", L"Provider"); },
         L"Books",
         Credentials::Empty,
         returnsI4(kProviderNotFound.scode),
         upTo(opening(L"Connection#1", books), 3),
         {kProviderNotFound.description}},
        {L"ConnectToDatabase: reading State fails",
         [](FakeAdo& f) { kNotCapable.raiseOn(f, L"Connection", L"State"); },
         L"Books",
         Credentials::Empty,
         returnsI4(kNotCapable.scode),
         opening(L"Connection#1", books) + std::vector<std::wstring>{L"Connection#1 get State()"},
         {kNotCapable.description}},
    };
    for (const auto& row : rows) {
        Session session(fake, capture, false);
        if (!session.ready()) {
            check(row.name, false, L"a Quarto.clsDatabase", L"none");
            continue;
        }
        row.arrange(fake);
        Outcome outcome;
        session.connect(outcome, row.dsn, row.credentials, L"ann", L"pa;ss");
        checkStep(row.name, session, outcome, row.result, row.calls, row.messages);
    }
    checkNumber(L"ConnectToDatabase leaves no ADO object behind", fake.liveTotal(), 0);
}

// The second call replaces the first connection even when its own Open fails;
// the first is released, never closed.
void checkReconnect(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    Session session(fake, capture, true);
    kDataSourceNotFound.raiseOn(fake, L"Connection", L"Open");
    Outcome outcome;
    session.connect(outcome, L"Other", Credentials::Empty);
    const auto second = opening(L"Connection#2", L"\"Other\"");
    checkStep(L"ConnectToDatabase again, failing", session, outcome,
              returnsI4(kDataSourceNotFound.scode),
              {second[0], L"Connection#1 free", second[1], second[2], second[3], second[4]},
              {kDataSourceNotFound.description});
    checkText(L"ConnectToDatabase again: cnnDatabase holds the new connection",
              session.nameOf(session.connection().get()), L"Connection#2");
}

} // namespace

// Optional parameters left off or passed as omitted arrive as empty strings.
void checkOmittedCredentials(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    const struct {
        const wchar_t* name;
        Credentials credentials;
    } rows[] = {
        {L"ConnectToDatabase with the credentials left off", Credentials::Left},
        {L"ConnectToDatabase with the credentials omitted", Credentials::Omitted},
    };
    // Both rows expect the same journal: the defaults of opening stand for an empty user name and
    // password, so the two ways of omitting them must not differ.
    for (const auto& row : rows) {
        Session session(fake, capture, false);
        Outcome outcome;
        session.connect(outcome, L"Books", row.credentials);
        checkStep(row.name, session, outcome, returnsI4(0),
                  opening(L"Connection#1", L"\"Books\"") +
                      std::vector<std::wstring>{L"Connection#1 get State()"},
                  {});
    }
}

void checkConnectToDatabase(FakeAdo& fake, quarto::testing::MessageCapture& capture) {
    checkTable(fake, capture);
    checkReconnect(fake, capture);
}

} // namespace ado_client
