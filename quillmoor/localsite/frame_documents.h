#pragma once

#include "page_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::localsite {

// The first `count` of the small same-site documents as iframes, for pages
// served with --frames.
std::string iframes(const PageWriter& w, int count);

// The document /frame/{name} serves, or nothing when there is no such frame.
std::optional<std::string> frameDocument(std::string_view name);

} // namespace quillmoor::localsite
