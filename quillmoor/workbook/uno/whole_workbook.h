#pragma once

#include "workbook_formats.h"

#include <optional>
#include <string>

namespace quillmoor::uno {

// What keeps the file at `path`, just written as a workbook in `container`,
// from being a whole one: empty, of another kind, or cut short or damaged
// anywhere (every part of an archive, the workbook stream of a compound
// document, the whole of an XML document); nothing when it is whole. The
// office can end a store part way without raising anything, so what it wrote
// is read back before it replaces the user's workbook.
std::optional<std::string> incompleteWorkbook(const std::string& path, WorkbookContainer container);

} // namespace quillmoor::uno
