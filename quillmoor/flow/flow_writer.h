#pragma once

#include "flow.h"

#include <string>
#include <vector>

namespace quillmoor {

// A flow as a flow file, in the form the README gives and parseFlow reads
// back into the same flow: `heading` as comment lines at the top, each note
// as a comment above its page or action.
std::string writeFlow(const Flow& flow, const std::vector<std::string>& heading = {});

} // namespace quillmoor
