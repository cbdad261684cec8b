#pragma once

#include <string>

namespace quillmoor::uno::testing {

// Has the office listening on `pipeName` open `source` and store a copy at
// `target` with its export filter `filter`, protected by `password`: files
// only the office itself writes the way users get them.
void storeWithPassword(const std::string& pipeName, const std::string& source,
                       const std::string& target, const std::string& filter,
                       const std::string& password);

} // namespace quillmoor::uno::testing
