#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// The pictures a cell names: paths separated by ";", each without its
// surrounding blanks, empty ones dropped. A relative path is taken from
// `folder` (the workbook's); every path given back is absolute.
std::vector<std::string> picturePaths(std::string_view cell, const std::string& folder);

// What is wrong with the file at `path` as a picture to upload: missing, not a
// regular file, unreadable, or not a JPEG, PNG or GIF by its first bytes.
// Nothing when it is fine.
std::optional<std::string> pictureProblem(const std::string& path);

} // namespace quillmoor
