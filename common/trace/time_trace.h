#pragma once

#include <string_view>

namespace quillmoor::trace {

// Where a run's time goes, for the benchmarks: when QUILLMOOR_TIME_TRACE
// names a file, each mark appends "MILLISECONDS EVENT" to it, counted on the
// steady clock from the program's start; otherwise a mark costs one test.
// Safe from any thread.
void mark(std::string_view event);
bool enabled();

} // namespace quillmoor::trace
