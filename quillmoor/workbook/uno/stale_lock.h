#pragma once

#include <string>

namespace quillmoor::uno {

// Removes the office's lock file beside `documentPath` when an office of ours
// left it as it died (see isStaleLockOfOurs; `configuredProfile` is the
// profile folder the engine uses), so that the document opens again. Any other
// lock stays, and the office refuses the document as before. True when removed.
bool removeStaleOfficeLock(const std::string& documentPath, const std::string& configuredProfile);

} // namespace quillmoor::uno
