#pragma once

#include "posting_engine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillmoor {

// What a rehearsal prints per row: each page reached with what was chosen or
// filled there, then where it stopped:
//   row 2: area page ✓ (chose "Texas") … preview page ✓ stopped before "publish"
class RehearsalReport {
public:
    void pageWalked(std::int16_t row, const RehearsedPage& page);
    // The row's line once it reached the press that would publish.
    std::string reachedTheEnd(std::int16_t row, const std::string& stoppedBefore);
    // The row's line once a page failed it (that page is told by its failure alone).
    std::string failed(const StepFailure& failure);
    // The row's line when the site took it in a rehearsal: `what` alone says it.
    std::string publishedByMistake(std::int16_t row, const std::string& what);

private:
    std::string take(std::int16_t row);

    std::map<std::int16_t, std::vector<std::string>> pages_;
};

} // namespace quillmoor
