#include "workbook_formats.h"

#include <algorithm>
#include <array>

namespace quillmoor::uno {

bool isWorkbookFilter(std::string_view filterName) {
    // Templates are left out: the office opens them as new untitled workbooks,
    // which store() cannot write back.
    static constexpr std::array<std::string_view, 6> kFilters{
        "calc8",                             // .ods
        "OpenDocument Spreadsheet Flat XML", // .fods
        "MS Excel 97",                       // .xls (BIFF8)
        "Calc MS Excel 2007 XML",            // .xlsx
        "Calc MS Excel 2007 VBA XML",        // .xlsm
        "Calc Office Open XML",              // .xlsx, strict
    };
    return std::find(kFilters.begin(), kFilters.end(), filterName) != kFilters.end();
}

} // namespace quillmoor::uno
