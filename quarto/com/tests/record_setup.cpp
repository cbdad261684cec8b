// A driver setup library for the installer tests: records each configuration
// request it receives, exactly, and accepts it. Wine's installer loads it
// through the driver's Setup= value. The record goes to the file named by
// QUARTO_SETUP_RECORD, in UTF-16: entry point, window, request, driver and the
// attribute list through its closing double NUL.
#include <windows.h>

#include <string>

namespace {

std::wstring wideOf(const char* text, std::size_t length) {
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(),
                        static_cast<int>(length));
    return wide;
}

// The list's length through the NUL that ends its last pair and the final NUL.
template <class Char> std::size_t listLength(const Char* list) {
    if (list == nullptr)
        return 0;
    std::size_t length = 0;
    while (list[length] != 0 || list[length + 1] != 0)
        ++length;
    return length + 2;
}

template <class Char> std::size_t textLength(const Char* text) {
    std::size_t length = 0;
    while (text != nullptr && text[length] != 0)
        ++length;
    return length;
}

void record(const wchar_t* entry, HWND window, WORD request, const std::wstring& driver,
            const std::wstring& attributes) {
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"QUARTO_SETUP_RECORD", path, MAX_PATH) == 0)
        return;
    const std::wstring line = std::wstring(entry) + L"|window=" +
                              std::to_wstring(reinterpret_cast<UINT_PTR>(window)) + L"|request=" +
                              std::to_wstring(request) + L"|driver=" + driver + L"|" + attributes;
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
}

} // namespace

extern "C" {

BOOL WINAPI ConfigDSNW(HWND window, WORD request, LPCWSTR driver, LPCWSTR attributes) {
    record(L"ConfigDSNW", window, request, std::wstring(driver, textLength(driver)),
           std::wstring(attributes, listLength(attributes)));
    return TRUE;
}

BOOL WINAPI ConfigDSN(HWND window, WORD request, LPCSTR driver, LPCSTR attributes) {
    record(L"ConfigDSN", window, request, wideOf(driver, textLength(driver)),
           wideOf(attributes, listLength(attributes)));
    return TRUE;
}
}
