#pragma once

#include "spreadsheet.h"

#include <memory>

namespace quillmoor {

// LibreOffice Calc is the spreadsheet engine. Normal runs use the user's own
// office profile; QUILLMOOR_OFFICE_PROFILE=throwaway gives a run a fresh,
// temporary profile and its own pipe (tests and demos).
std::unique_ptr<SpreadsheetEngine> makeOfficeSpreadsheetEngine();

} // namespace quillmoor
