#pragma once

#include <windows.h>

#include <string>

namespace comkit {

// Live objects and class-object locks of this DLL, for DllCanUnloadNow.
void objectCreated();
void objectDestroyed();
void lockServer(bool lock);
bool canUnloadNow();

// Found from a code address, so DllMain has nothing to do.
HMODULE moduleHandle();
std::wstring modulePath();

} // namespace comkit
