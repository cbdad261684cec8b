#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace comkit {

// One value under HKEY_CLASSES_ROOT; an empty name is the key's default value.
struct RegistryValue {
    std::wstring key;
    std::wstring name;
    std::wstring data;
};

// What a self-registering in-process server with an embedded type library
// records about one creatable class.
struct ServerIdentity {
    CLSID classId;
    std::wstring progId;
    std::wstring className;
    std::wstring threadingModel;
};

std::wstring guidText(REFGUID guid);

// The class and ProgID entries of `identity` for the DLL at `serverPath`.
std::vector<RegistryValue> classEntries(const ServerIdentity& identity,
                                        const std::wstring& serverPath);

// Writes every value of the table.
HRESULT writeValues(const std::vector<RegistryValue>& table);
// Deletes each key of the table with what lies under it, deepest entries first.
HRESULT removeKeys(const std::vector<RegistryValue>& table);

// Writes the table, then the embedded type library and its interfaces.
HRESULT registerServer(const ServerIdentity& identity);
// Removes exactly what registerServer wrote.
HRESULT unregisterServer(const ServerIdentity& identity);

} // namespace comkit
