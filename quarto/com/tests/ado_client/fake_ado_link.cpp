/*
 * Finds the DLL registered for ADO's Connection class, loads it and binds the exports that steer
 * the fake and read its journal. `load` must return true before the journal or other controls are
 * used, since they call through pointers that it fills in.
 */
#include "fake_ado_link.h"

#include "registration.h"

namespace ado_client {

namespace {

// The function type is deduced from the pointer passed in, and nothing checks it against the
// export. A missing export gives null and false.
template <class Function> bool bind(HMODULE module, const char* name, Function*& function) {
    // GetProcAddress hands back a generic function pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
    function = reinterpret_cast<Function*>(GetProcAddress(module, name));
#pragma GCC diagnostic pop
    return function != nullptr;
}

} // namespace

bool FakeAdo::load() {
    wchar_t registered[MAX_PATH] = {};
    // RegGetValueW counts in bytes, not characters: 260 * 2 = 520.
    DWORD size = sizeof registered;
    const LSTATUS status = RegGetValueW(
        HKEY_CLASSES_ROOT, L"CLSID\\{00000514-0000-0010-8000-00AA006D2EA4}\\InprocServer32",
        nullptr, RRF_RT_REG_SZ, nullptr, registered, &size);
    if (status != ERROR_SUCCESS) {
        problem_ = L"ADO's Connection class is not registered";
        return false;
    }
    path_ = registered;
    // Never freed: the journal must outlive every object of the run.
    HMODULE module = LoadLibraryW(registered);
    if (module == nullptr) {
        problem_ = L"cannot load " + path_;
        return false;
    }
    // Stops at the first missing export, leaving the later pointers null.
    const bool bound =
        bind(module, "FakeAdoReset", reset_) && bind(module, "FakeAdoJournalSize", journalSize_) &&
        bind(module, "FakeAdoJournalLine", journalLine_) && bind(module, "FakeAdoFail", fail_) &&
        bind(module, "FakeAdoAnswerState", answerState_) &&
        bind(module, "FakeAdoAnswerSupports", answerSupports_) &&
        bind(module, "FakeAdoLiveObjects", liveObjects_);
    if (!bound)
        problem_ = path_ + L" is not the fake ADO";
    return bound;
}

std::vector<std::wstring> FakeAdo::journal() const {
    return journalFrom(0);
}

std::vector<std::wstring> FakeAdo::journalFrom(std::size_t first) const {
    std::vector<std::wstring> lines;
    const int size = journalSize_();
    for (int index = static_cast<int>(first); index < size; ++index) {
        // The first call, without a buffer, asks for the length. The second passes one more than
        // that, for the terminator the string keeps behind its text.
        std::wstring line(static_cast<std::size_t>(journalLine_(index, nullptr, 0)), L'\0');
        journalLine_(index, line.data(), static_cast<int>(line.size() + 1));
        lines.push_back(std::move(line));
    }
    return lines;
}

comkit::ComPtr<IDispatch> createAdo(fake_ado::Kind kind) {
    comkit::ComPtr<IDispatch> object;
    // A failed creation leaves the pointer empty, which is how the caller learns of it.
    CoCreateInstance(fake_ado::classOf(kind).classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                     object.putVoid());
    return object;
}

int FakeAdo::liveTotal() const {
    return liveObjects(L"Connection") + liveObjects(L"Recordset") + liveObjects(L"Command");
}

} // namespace ado_client
