#pragma once

// The state the tests steer and read: the journal, the requested failures
// and answers, and which live objects are the fake's own.
#include "members.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fake_ado {

struct Failure {
    HRESULT code;
    std::optional<std::wstring> description; // none: a plain failure result
};

void record(std::wstring line);

// Registers a new object and journals "<Kind>#<n> new"; returns n.
int objectCreated(Kind kind, const IUnknown* identity);
// Journals "<Kind>#<n> free" and forgets the object.
void objectFreed(Kind kind, int serial, const IUnknown* identity);
// "Connection#2" for one of the fake's live objects, empty for any other.
std::wstring nameOf(const IUnknown* identity);

std::optional<Failure> failureFor(Kind kind, std::wstring_view member);
std::optional<std::int32_t> stateAnswer(Kind kind);
bool supportsAnswer();

} // namespace fake_ado
