#pragma once

#include <windows.h>

#include <oaidl.h>

namespace comkit {

// The type information of `iid` from the type library embedded in this DLL as
// resource 1. The library is loaded once and kept for the life of the process.
HRESULT typeInfoOf(REFIID iid, ITypeInfo** info);

// The embedded type library itself, for registration.
HRESULT loadOwnTypeLibrary(ITypeLib** library);

} // namespace comkit
