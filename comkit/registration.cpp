/*
 * Writes and removes the registry entries of an in-process COM server. classEntries builds one
 * table that both directions use: registerServer writes it in order and then registers the type
 * library, while unregisterServer deletes the table's keys in reverse and then unregisters the
 * library. Registry errors travel as HRESULTs, and registerServer replaces them with the SELFREG
 * codes.
 */
#include "registration.h"

#include "com_ptr.h"
#include "module.h"
#include "type_library.h"

#include <oleauto.h>
#include <olectl.h>

namespace comkit {
namespace {

HRESULT writeValue(const RegistryValue& value) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, value.key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(status);
    // REG_SZ sizes count bytes and include the terminator: four characters take (4 + 1) * 2 = 10.
    const auto bytes = static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(key, value.name.empty() ? nullptr : value.name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.data.c_str()), bytes);
    RegCloseKey(key);
    return HRESULT_FROM_WIN32(status);
}

} // namespace

// Stops at the first failure; values already written stay.
HRESULT writeValues(const std::vector<RegistryValue>& table) {
    for (const auto& value : table) {
        const HRESULT result = writeValue(value);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

// Carries on after a failure so the remaining keys still go, and returns the last error.
HRESULT removeKeys(const std::vector<RegistryValue>& table) {
    HRESULT result = S_OK;
    for (auto entry = table.rbegin(); entry != table.rend(); ++entry) {
        const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, entry->key.c_str());
        // Two entries can share a key, as the InprocServer32 pair does, so the second deletion
        // finds it gone.
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
            continue;
        result = HRESULT_FROM_WIN32(status);
    }
    return result;
}

std::wstring guidText(REFGUID guid) {
    // A GUID in braces is 38 characters, 39 with the terminator.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

std::vector<RegistryValue> classEntries(const ServerIdentity& identity,
                                        const std::wstring& serverPath) {
    const std::wstring classKey = L"CLSID\\" + guidText(identity.classId);
    // Parents come before their subkeys, which lets removeKeys work from the back.
    return {
        {identity.progId, L"", identity.className},
        {identity.progId + L"\\CLSID", L"", guidText(identity.classId)},
        {classKey, L"", identity.className},
        {classKey + L"\\ProgID", L"", identity.progId},
        {classKey + L"\\InprocServer32", L"", serverPath},
        {classKey + L"\\InprocServer32", L"ThreadingModel", identity.threadingModel},
    };
}

HRESULT registerServer(const ServerIdentity& identity) {
    const std::wstring path = modulePath();
    if (FAILED(writeValues(classEntries(identity, path))))
        return SELFREG_E_CLASS;
    ComPtr<ITypeLib> library;
    HRESULT result = loadOwnTypeLibrary(library.put());
    // RegisterTypeLib takes a mutable string, so it gets a temporary copy that lives until the
    // call ends.
    if (SUCCEEDED(result))
        result = RegisterTypeLib(library.get(), std::wstring(path).data(), nullptr);
    return FAILED(result) ? SELFREG_E_TYPELIB : S_OK;
}

HRESULT unregisterServer(const ServerIdentity& identity) {
    // Removal reads only the keys, so the server path in the data has no effect here.
    HRESULT result = removeKeys(classEntries(identity, modulePath()));
    ComPtr<ITypeLib> library;
    if (SUCCEEDED(loadOwnTypeLibrary(library.put()))) {
        TLIBATTR* attributes = nullptr;
        if (SUCCEEDED(library->GetLibAttr(&attributes))) {
            // Removes the library's key and the keys of its interfaces.
            const HRESULT removed =
                UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                                  attributes->wMinorVerNum, attributes->lcid, attributes->syskind);
            library->ReleaseTLibAttr(attributes);
            if (FAILED(removed) && removed != TYPE_E_REGISTRYACCESS)
                result = SELFREG_E_TYPELIB;
        }
    }
    return result;
}

} // namespace comkit
