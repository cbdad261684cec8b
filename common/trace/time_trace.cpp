/*
 * Appends timed event lines to a file chosen through the environment, which is read once, when the
 * first call to either function builds the shared trace.
 */
#include "time_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace quillmoor::trace {
namespace {

// Made as the program loads, before main: its start for the marks.
const auto kStart = std::chrono::steady_clock::now();

struct Trace {
    std::mutex mutex;
    std::FILE* file = nullptr;

    Trace() {
        const char* path = std::getenv("QUILLMOOR_TIME_TRACE");
        if (path != nullptr && *path != '\0')
            file = std::fopen(path, "a");
    }
    ~Trace() {
        if (file != nullptr)
            std::fclose(file);
    }
};

// Built on first use, which C++ runs once even when threads race for it.
Trace& theTrace() {
    static Trace trace;
    return trace;
}

} // namespace

bool enabled() {
    return theTrace().file != nullptr;
}

void mark(std::string_view event) {
    Trace& trace = theTrace();
    if (trace.file == nullptr)
        return;
    // Taken before the lock, so time spent waiting for another thread's write is not counted.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStart)
            .count();
    std::lock_guard lock(trace.mutex);
    std::fprintf(trace.file, "%.1f %.*s\n", ms, static_cast<int>(event.size()), event.data());
    std::fflush(trace.file);
}

} // namespace quillmoor::trace
