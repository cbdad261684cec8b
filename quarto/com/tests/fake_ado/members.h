#pragma once

// What the fake knows of ADO: its three creatable classes with their
// identifiers, and the members it answers by name.
#include <windows.h>

#include <oaidl.h>
#include <span>
#include <string_view>

namespace fake_ado {

enum class Kind { Connection, Recordset, Command };
inline constexpr Kind kKinds[] = {Kind::Connection, Kind::Recordset, Kind::Command};

struct ClassInfo {
    Kind kind;
    std::wstring_view name; // "Connection"
    std::wstring_view progId;
    CLSID classId;
    // ADO's interfaces answered besides IUnknown and IDispatch, all by the one
    // dispatch interface.
    std::span<const IID> interfaces;
};

const ClassInfo& classOf(Kind kind);
// Case-insensitive; null when no class has that name.
const ClassInfo* classNamed(std::wstring_view name);

enum class Access { Property, ReadOnly, Method };

struct Member {
    std::wstring_view name;
    DISPID id;
    Access access;
    unsigned kinds; // bit (1 << Kind) per class that has the member
};

// Case-insensitive lookup among the members of `kind`; null when it has none.
const Member* memberNamed(Kind kind, std::wstring_view name);
const Member* memberWithId(Kind kind, DISPID id);

} // namespace fake_ado
