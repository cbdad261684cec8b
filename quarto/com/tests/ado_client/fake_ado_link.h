#pragma once

// The test controls of the fake ADO, taken from the very DLL that COM loads
// for ADO's Connection class in this prefix.
#include "com_ptr.h"
#include "fake_ado_control.h"
#include "members.h"

#include <string>
#include <vector>

namespace ado_client {

class FakeAdo {
public:
    // Loads the DLL registered for ADO's Connection class and binds its
    // controls; false (with `problem()` telling why) when that is not the fake.
    bool load();
    const std::wstring& problem() const { return problem_; }
    const std::wstring& path() const { return path_; }

    void reset() { reset_(); }
    std::vector<std::wstring> journal() const;
    // Lines of the journal from `first` on.
    std::vector<std::wstring> journalFrom(std::size_t first) const;
    bool fail(const wchar_t* kind, const wchar_t* member, HRESULT code,
              const wchar_t* description) {
        return fail_(kind, member, code, description) == 0;
    }
    bool answerState(const wchar_t* kind, int state) { return answerState_(kind, state) == 0; }
    void answerSupports(bool supported) { answerSupports_(supported ? 1 : 0); }
    int liveObjects(const wchar_t* kind) const { return liveObjects_(kind); }
    // Connections, recordsets and commands alive now.
    int liveTotal() const;

private:
    std::wstring problem_;
    std::wstring path_;
    fake_ado::control::Reset* reset_ = nullptr;
    fake_ado::control::JournalSize* journalSize_ = nullptr;
    fake_ado::control::JournalLine* journalLine_ = nullptr;
    fake_ado::control::Fail* fail_ = nullptr;
    fake_ado::control::AnswerState* answerState_ = nullptr;
    fake_ado::control::AnswerSupports* answerSupports_ = nullptr;
    fake_ado::control::LiveObjects* liveObjects_ = nullptr;
};

// A new fake ADO object, created by ADO's class identifier as a client would.
comkit::ComPtr<IDispatch> createAdo(fake_ado::Kind kind);

} // namespace ado_client
