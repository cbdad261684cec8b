/*
 * Describes the three fake classes and their members in constant tables and answers lookups by
 * kind, name or identifier. Each lookup returns a reference or pointer into a table, so the result
 * stays valid and two results can be compared by address, as FakeAdoFail does. A member shared by
 * several classes has one entry whose bit mask says which classes have it.
 */
#include "members.h"

#include <array>
#include <cwchar>

namespace fake_ado {
namespace {

// ADO's identifiers all end in -0000-0010-8000-00AA006D2EA4.
constexpr GUID ado(unsigned long first) {
    return {first, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};
}

constexpr IID kConnectionInterfaces[] = {ado(0x00000550), ado(0x00000515)};
constexpr IID kRecordsetInterfaces[] = {ado(0x00000555), ado(0x00000556), ado(0x0000054F),
                                        ado(0x0000050E)};
constexpr IID kCommandInterfaces[] = {
    ado(0x0000054E),
    ado(0x00000508),
    {0xB08400BD, 0xF9D1, 0x4D02, {0xB8, 0x56, 0x71, 0xD5, 0xDB, 0xA1, 0x23, 0xE9}},
};

// The order must follow the values of Kind, since classOf uses the kind as an index. The interface
// lists are spans over the arrays above and own nothing.
const std::array<ClassInfo, 3> kClasses = {{
    {Kind::Connection, L"Connection", L"ADODB.Connection", ado(0x00000514), kConnectionInterfaces},
    {Kind::Recordset, L"Recordset", L"ADODB.Recordset", ado(0x00000535), kRecordsetInterfaces},
    {Kind::Command, L"Command", L"ADODB.Command", ado(0x00000507), kCommandInterfaces},
}};

// Connection, Recordset and Command become 1, 2 and 4. Open carries 1 | 2 = 3, and 3 & 4 is 0, so
// a Command has no Open.
constexpr unsigned bit(Kind kind) {
    return 1u << static_cast<unsigned>(kind);
}
constexpr unsigned kCn = bit(Kind::Connection);
constexpr unsigned kRs = bit(Kind::Recordset);
constexpr unsigned kCmd = bit(Kind::Command);

// Only what the database component uses, plus Close; the identifiers are the
// fake's own. FakeObject gives Open, Close, State, Supports, BeginTrans and
// Execute their behaviour; other properties keep what was put.
constexpr Member kMembers[] = {
    {L"CommandTimeout", 1, Access::Property, kCn},
    {L"Provider", 2, Access::Property, kCn},
    {L"ConnectionString", 3, Access::Property, kCn},
    {L"Open", 4, Access::Method, kCn | kRs},
    {L"Close", 5, Access::Method, kCn | kRs},
    {L"State", 6, Access::ReadOnly, kCn | kRs | kCmd},
    {L"BeginTrans", 7, Access::Method, kCn},
    {L"CommitTrans", 8, Access::Method, kCn},
    {L"RollbackTrans", 9, Access::Method, kCn},
    {L"Source", 10, Access::Property, kRs},
    {L"ActiveConnection", 11, Access::Property, kRs | kCmd},
    {L"CursorLocation", 12, Access::Property, kRs},
    {L"Supports", 13, Access::Method, kRs},
    {L"CursorType", 14, Access::Property, kRs},
    {L"LockType", 15, Access::Property, kRs},
    {L"CommandType", 16, Access::Property, kCmd},
    {L"CommandText", 17, Access::Property, kCmd},
    {L"Execute", 18, Access::Method, kCmd},
};

// The sizes are compared first because _wcsnicmp looks at no more than left.size() characters;
// without that check "Open" would equal "OpenSchema". Passing the length also avoids relying on a
// terminating NUL, which a string_view need not have.
bool sameName(std::wstring_view left, std::wstring_view right) {
    return left.size() == right.size() && _wcsnicmp(left.data(), right.data(), left.size()) == 0;
}

} // namespace

const ClassInfo& classOf(Kind kind) {
    return kClasses[static_cast<std::size_t>(kind)];
}

const ClassInfo* classNamed(std::wstring_view name) {
    for (const auto& info : kClasses)
        if (sameName(info.name, name))
            return &info;
    return nullptr;
}

const Member* memberNamed(Kind kind, std::wstring_view name) {
    for (const auto& member : kMembers)
        if ((member.kinds & bit(kind)) != 0 && sameName(member.name, name))
            return &member;
    return nullptr;
}

// The class mask matters here too: identifier 18 finds Execute on a Command and nothing on a
// Connection.
const Member* memberWithId(Kind kind, DISPID id) {
    for (const auto& member : kMembers)
        if ((member.kinds & bit(kind)) != 0 && member.id == id)
            return &member;
    return nullptr;
}

} // namespace fake_ado
