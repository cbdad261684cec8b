/*
 * Keeps one process-wide record of what the fake's objects do and of how a test wants them to
 * behave. FakeObject writes to it from its constructor, destructor and calls, and asks it for
 * failures and answers; the exported functions let a test read the journal and set those answers.
 * Both sides meet in a single State, reached under its one lock. That lock is not recursive, so
 * code holding a Guard must not call another function here that takes one.
 */
#include "control.h"

#include "fake_ado_control.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

namespace fake_ado {
namespace {

// The identity is compared as an address and not dereferenced. It holds no reference, so being
// listed does not keep an object alive.
struct LiveObject {
    const IUnknown* identity;
    Kind kind;
    int serial;
};

// The member points into the static table of members.cpp. One entry can serve several classes, as
// Open does for Connection and Recordset, so the kind is needed beside it.
struct FailureRule {
    Kind kind;
    const Member* member;
    Failure failure;
};

// The cross compiler's thread model has no std::mutex.
class Lock {
public:
    void acquire() { AcquireSRWLockExclusive(&lock_); }
    void release() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class Guard {
public:
    explicit Guard(Lock& lock) : lock_(lock) { lock_.acquire(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { lock_.release(); }

private:
    Lock& lock_;
};

struct State {
    Lock lock;
    std::vector<std::wstring> journal;
    std::vector<LiveObject> live;
    std::array<int, std::size(kKinds)> lastSerial{};
    std::vector<FailureRule> failures;
    // An empty slot means no override, which keeps a forced answer of 0 apart from no answer at
    // all.
    std::array<std::optional<std::int32_t>, std::size(kKinds)> stateAnswers{};
    bool supports = true;
};

// Never destroyed: objects may still be released while the process ends.
State& state() {
    static State* instance = new State();
    return *instance;
}

std::size_t slot(Kind kind) {
    return static_cast<std::size_t>(kind);
}

std::wstring serialName(Kind kind, int serial) {
    return std::wstring(classOf(kind).name) + L"#" + std::to_wstring(serial);
}

} // namespace

void record(std::wstring line) {
    State& s = state();
    const Guard guard(s.lock);
    s.journal.push_back(std::move(line));
}

int objectCreated(Kind kind, const IUnknown* identity) {
    State& s = state();
    const Guard guard(s.lock);
    const int serial = ++s.lastSerial[slot(kind)];
    s.live.push_back({identity, kind, serial});
    // Pushed directly, because record() would wait for the lock already held here.
    s.journal.push_back(serialName(kind, serial) + L" new");
    return serial;
}

void objectFreed(Kind kind, int serial, const IUnknown* identity) {
    State& s = state();
    const Guard guard(s.lock);
    // The destructor calls this while the address still belongs to the object. A stale entry would
    // lend its name to a later object at the same address.
    std::erase_if(s.live, [&](const LiveObject& object) { return object.identity == identity; });
    s.journal.push_back(serialName(kind, serial) + L" free");
}

std::wstring nameOf(const IUnknown* identity) {
    State& s = state();
    const Guard guard(s.lock);
    for (const auto& object : s.live)
        if (object.identity == identity)
            return serialName(object.kind, object.serial);
    return {};
}

// Returns a copy, so the caller can use the description after the lock is released, even if a test
// then changes the rules.
std::optional<Failure> failureFor(Kind kind, std::wstring_view member) {
    State& s = state();
    const Guard guard(s.lock);
    for (const auto& rule : s.failures)
        if (rule.kind == kind && rule.member->name == member)
            return rule.failure;
    return std::nullopt;
}

std::optional<std::int32_t> stateAnswer(Kind kind) {
    State& s = state();
    const Guard guard(s.lock);
    return s.stateAnswers[slot(kind)];
}

bool supportsAnswer() {
    State& s = state();
    const Guard guard(s.lock);
    return s.supports;
}

} // namespace fake_ado

using namespace fake_ado;

extern "C" {

void FakeAdoReset() {
    State& s = state();
    const Guard guard(s.lock);
    s.journal.clear();
    s.failures.clear();
    s.stateAnswers = {};
    s.supports = true;
    // Live objects stay listed through a reset. With Connection#2 still alive the next connection
    // becomes #3, since restarting at 1 could give two live objects the same name.
    for (Kind kind : kKinds) {
        const bool anyLive =
            std::any_of(s.live.begin(), s.live.end(),
                        [&](const LiveObject& object) { return object.kind == kind; });
        if (!anyLive)
            s.lastSerial[slot(kind)] = 0;
    }
}

int FakeAdoJournalSize() {
    State& s = state();
    const Guard guard(s.lock);
    return static_cast<int>(s.journal.size());
}

int FakeAdoJournalLine(int index, wchar_t* buffer, int capacity) {
    State& s = state();
    const Guard guard(s.lock);
    if (index < 0 || static_cast<std::size_t>(index) >= s.journal.size())
        return -1;
    const std::wstring& line = s.journal[static_cast<std::size_t>(index)];
    if (buffer != nullptr && capacity > 0) {
        // "Command#1 free" with a capacity of 8 gives "Command" and the NUL, and the return value
        // is still 14. A null buffer or a capacity of 0 skips the copy, so a client can ask for
        // the length first and allocate one more.
        const std::size_t copied = std::min(line.size(), static_cast<std::size_t>(capacity - 1));
        std::copy_n(line.begin(), copied, buffer);
        buffer[copied] = L'\0';
    }
    return static_cast<int>(line.size());
}

int FakeAdoFail(const wchar_t* kind, const wchar_t* member, HRESULT code,
                const wchar_t* description) {
    const ClassInfo* info = kind != nullptr ? classNamed(kind) : nullptr;
    const Member* found =
        info != nullptr && member != nullptr ? memberNamed(info->kind, member) : nullptr;
    if (found == nullptr)
        return -1;
    State& s = state();
    const Guard guard(s.lock);
    // Dropping the earlier rule makes the latest request win, as failureFor stops at the first
    // match. Comparing pointers works because memberNamed returns entries of one static table.
    std::erase_if(s.failures, [&](const FailureRule& rule) {
        return rule.kind == info->kind && rule.member == found;
    });
    Failure failure{code, std::nullopt};
    if (description != nullptr)
        failure.description = description;
    s.failures.push_back({info->kind, found, std::move(failure)});
    return 0;
}

int FakeAdoAnswerState(const wchar_t* kind, int answer) {
    const ClassInfo* info = kind != nullptr ? classNamed(kind) : nullptr;
    if (info == nullptr)
        return -1;
    State& s = state();
    const Guard guard(s.lock);
    s.stateAnswers[slot(info->kind)] = answer;
    return 0;
}

void FakeAdoAnswerSupports(int supported) {
    State& s = state();
    const Guard guard(s.lock);
    s.supports = supported != 0;
}

int FakeAdoLiveObjects(const wchar_t* kind) {
    const ClassInfo* info = kind != nullptr ? classNamed(kind) : nullptr;
    if (info == nullptr)
        return -1;
    State& s = state();
    const Guard guard(s.lock);
    return static_cast<int>(std::count_if(
        s.live.begin(), s.live.end(), [&](const LiveObject& o) { return o.kind == info->kind; }));
}

} // extern "C"

// The client calls these through the types of the control header.
static_assert(std::is_same_v<decltype(FakeAdoReset), control::Reset>);
// GetProcAddress returns an untyped pointer, so a signature changed on one side only would
// otherwise surface as a bad call at run time.
static_assert(std::is_same_v<decltype(FakeAdoJournalSize), control::JournalSize>);
static_assert(std::is_same_v<decltype(FakeAdoJournalLine), control::JournalLine>);
static_assert(std::is_same_v<decltype(FakeAdoFail), control::Fail>);
static_assert(std::is_same_v<decltype(FakeAdoAnswerState), control::AnswerState>);
static_assert(std::is_same_v<decltype(FakeAdoAnswerSupports), control::AnswerSupports>);
static_assert(std::is_same_v<decltype(FakeAdoLiveObjects), control::LiveObjects>);
