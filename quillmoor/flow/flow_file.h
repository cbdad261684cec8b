#pragma once

#include "flow.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmoor {

// One problem of a flow file, where it stands.
struct FlowError {
    FlowPlace place;
    std::string message;

    // "FILE:LINE:COLUMN: MESSAGE", as compilers and editors read it.
    std::string text() const;
};

using FlowLoad = std::variant<Flow, std::vector<FlowError>>;

// Reads a flow written in YAML (its format is the README's). `file` names it
// in every place and error. Every problem found is told, not only the first;
// a flow with any is not returned.
FlowLoad parseFlow(std::string_view yaml, const std::string& file);

// The same for the file at `path` (at most 1 MiB).
FlowLoad loadFlowFile(const std::string& path);

// The built-in flow, the default: the posting pages as the program has always walked them.
const Flow& classicFlow();

} // namespace quillmoor
