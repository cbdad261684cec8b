#include "quarto_session.h"

#include "report.h"

namespace ado_client {

Session::Session(FakeAdo& fake, quarto::testing::MessageCapture& capture, bool connected)
    : fake_(fake), capture_(capture) {
    fake_.reset();
    capture_.clear();
    CLSID classId{};
    if (SUCCEEDED(CLSIDFromProgID(L"Quarto.clsDatabase", &classId)))
        CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                         database_.putVoid());
    // The connection counts as open only on S_OK with an I4 of 0. Any other outcome drops the
    // object, so ready() turns false and a test can report that instead of running unconnected.
    if (connected && database_) {
        Outcome opened;
        connect(opened, L"Books", Credentials::Empty);
        if (opened.status != S_OK || opened.value.vt != VT_I4 || opened.value.lVal != 0)
            database_.reset();
    }
    // Moves the mark past the lines of the set-up, so a test's first calls() starts with its own.
    calls();
}

void Session::connect(Outcome& outcome, const std::wstring& dsn, Credentials credentials,
                      const std::wstring& user, const std::wstring& password) {
    // Left adds nothing, so the call carries the DSN alone; Omitted fills both places but marks
    // them as missing. user and password are used for Given only.
    Arguments arguments;
    arguments.text(dsn);
    if (credentials == Credentials::Omitted)
        arguments.omitted().omitted();
    else if (credentials == Credentials::Empty)
        arguments.text(L"").text(L"");
    else if (credentials == Credentials::Given)
        arguments.text(user).text(password);
    call(database(), L"ConnectToDatabase", arguments, outcome);
}

void Session::createRecordset(Outcome& outcome, IDispatch** slot, long lockType, long cursorType,
                              const std::wstring& source) {
    Arguments arguments;
    arguments.variant(referenceTo(slot)).i4(lockType).i4(cursorType).text(source);
    call(database(), L"CreateRecordset", arguments, outcome);
}

void Session::executeCmd(Outcome& outcome, const std::wstring& sql, short databaseType) {
    Arguments arguments;
    arguments.text(sql).i2(databaseType);
    call(database(), L"ExecuteCmd", arguments, outcome);
}

comkit::ComPtr<IDispatch> Session::connection() {
    Outcome outcome;
    get(database(), L"cnnDatabase", outcome);
    // A value of any other type gives an empty pointer.
    if (outcome.value.vt != VT_DISPATCH)
        return {};
    return comkit::ComPtr<IDispatch>::retain(outcome.value.pdispVal);
}

HRESULT Session::setConnection(IDispatch* connection) {
    Arguments value;
    value.object(connection);
    Outcome outcome;
    put(database(), L"cnnDatabase", value, outcome, DISPATCH_PROPERTYPUTREF);
    return outcome.status;
}

std::wstring Session::nameOf(IDispatch* object) {
    if (object == nullptr)
        return L"(none)";
    // Unread lines go first, so that the State call below is the only line the next read can find.
    calls();
    Outcome state;
    get(object, L"State", state);
    const auto lines = calls();
    // Cutting this suffix from "Recordset#2 get State()" leaves "Recordset#2". No line, several
    // lines or another ending mean that the fake did not answer.
    const std::wstring suffix = L" get State()";
    if (lines.size() != 1 || !lines.back().ends_with(suffix))
        return L"(not the fake's)";
    return lines.back().substr(0, lines.back().size() - suffix.size());
}

std::vector<std::wstring> Session::calls() {
    auto lines = fake_.journalFrom(journalMark_);
    // The mark counts lines already handed out: after 4 lines from mark 0, the next read starts at
    // 4.
    journalMark_ += lines.size();
    return lines;
}

std::vector<std::wstring> Session::messages(std::wstring& odd) {
    std::vector<std::wstring> texts;
    for (const auto& box : capture_.messages()) {
        texts.push_back(box.text);
        const bool plain = box.caption == L"Quarto" && !box.icon && !box.owned &&
                           box.buttons == std::vector<std::wstring>{L"OK"};
        // odd is appended to and not cleared here, so it must come in empty. A plain box that
        // gained an icon reads [box "Quarto" icon 1 owned 0 with 1 buttons].
        if (!plain)
            odd += L"[box \"" + box.caption + L"\" icon " + std::to_wstring(box.icon) + L" owned " +
                   std::to_wstring(box.owned) + L" with " + std::to_wstring(box.buttons.size()) +
                   L" buttons]";
    }
    capture_.clear();
    return texts;
}

std::wstring returnsI2(short value) {
    return L"0x00000000 I2 " + std::to_wstring(value);
}

std::wstring returnsI4(long value) {
    return L"0x00000000 I4 " + std::to_wstring(value);
}

std::wstring raises(HRESULT scode, const std::wstring& description) {
    return hex(DISP_E_EXCEPTION) + L" scode " + hex(scode) + L" [" + description + L"]";
}

namespace {

std::wstring joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines)
        text += (text.empty() ? L"" : L" | ") + comkit::testing::quoted(line);
    return text;
}

} // namespace

void checkStep(const Named& name, Session& session, const Outcome& outcome,
               const std::wstring& expectedValue, const std::vector<std::wstring>& expectedCalls,
               const std::vector<std::wstring>& expectedMessages) {
    checkShown({name.text + ": result", name.where}, summary(outcome), expectedValue);
    checkLines({name.text + ": calls", name.where}, session.calls(), expectedCalls);
    std::wstring odd;
    const auto shown = session.messages(odd);
    checkShown({name.text + ": message", name.where}, joined(shown) + odd,
               joined(expectedMessages));
}

} // namespace ado_client
