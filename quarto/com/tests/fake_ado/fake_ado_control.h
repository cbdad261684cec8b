#pragma once

// The fake ADO's test controls, exported by name from FakeAdo.dll. A client
// finds them with GetProcAddress on the module COM loaded for ADO's classes,
// so that it reads the journal of the very objects the component used.
#include <windows.h>

namespace fake_ado::control {

// FakeAdoReset: forgets the journal, the failures and the answers; numbering
// starts again at 1 for each class with no live object.
using Reset = void();
// FakeAdoJournalSize / FakeAdoJournalLine: one line per event, e.g.
//   Connection#1 new
//   Connection#1 put CommandTimeout(I4 20)
//   Recordset#1 call Open(missing, missing, I4 -1, I4 -1, I4 -1)
//   Command#1 free
// JournalLine copies line `index` (NUL-terminated, cut to fit) and returns
// its full length, or -1 when there is no such line.
using JournalSize = int();
using JournalLine = int(int index, wchar_t* buffer, int capacity);
// FakeAdoFail: from now on every call of `member` on objects of class `kind`
// ("Connection", "Recordset", "Command") fails with `code`: as DISP_E_EXCEPTION
// with EXCEPINFO (scode `code`, `description`, source "ADODB.<kind>") when a
// description is given, as the plain result `code` when it is null.
// 0, or -1 for an unknown class or member.
using Fail = int(const wchar_t* kind, const wchar_t* member, HRESULT code,
                 const wchar_t* description);
// FakeAdoAnswerState: State of every object of class `kind` answers `state`
// (otherwise 1 after a successful Open, 0 before). 0, or -1 for an unknown class.
using AnswerState = int(const wchar_t* kind, int state);
// FakeAdoAnswerSupports: what Recordset.Supports answers (true until told).
using AnswerSupports = void(int supported);
// FakeAdoLiveObjects: objects of class `kind` alive now; -1 for an unknown class.
using LiveObjects = int(const wchar_t* kind);

} // namespace fake_ado::control
