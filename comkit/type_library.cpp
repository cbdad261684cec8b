#include "type_library.h"

#include "module.h"

#include <mutex>

namespace comkit {

HRESULT loadOwnTypeLibrary(ITypeLib** library) {
    return LoadTypeLibEx(modulePath().c_str(), REGKIND_NONE, library);
}

HRESULT typeInfoOf(REFIID iid, ITypeInfo** info) {
    // Never released: oleaut32 may be gone by the time static destructors run.
    static ITypeLib* library = nullptr;
    static HRESULT loaded = E_FAIL;
    static std::once_flag once;
    std::call_once(once, [] { loaded = loadOwnTypeLibrary(&library); });
    if (FAILED(loaded))
        return loaded;
    return library->GetTypeInfoOfGuid(iid, info);
}

} // namespace comkit
