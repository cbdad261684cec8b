/*
 * Keeps one atomic count of live objects and server locks, which decides whether the DLL may
 * unload, and finds the module's own handle and path.
 */
#include "module.h"

#include <atomic>

namespace comkit {
namespace {
std::atomic<long> liveCount{0};
} // namespace

void objectCreated() {
    ++liveCount;
}
void objectDestroyed() {
    --liveCount;
}
void lockServer(bool lock) {
    if (lock)
        ++liveCount;
    else
        --liveCount;
}
bool canUnloadNow() {
    return liveCount.load() == 0;
}

HMODULE moduleHandle() {
    HMODULE module = nullptr;
    // The reference count stays unchanged, so the handle must not be freed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleHandle), &module);
    return module;
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(moduleHandle(), path.data(), path.size());
        // A truncated path returns the full buffer size, so 260 characters grow to 520 and the
        // call repeats.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace comkit
