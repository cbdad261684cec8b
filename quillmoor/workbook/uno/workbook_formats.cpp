#include "workbook_formats.h"

#include <algorithm>
#include <array>

namespace quillmoor::uno {

bool isWorkbookFilter(std::string_view filterName) {
    static constexpr std::array<std::string_view, 8> kFilters{
        "calc8",                           // .ods
        "calc8_template",                  // .ots
        "MS Excel 97",                     // .xls (BIFF8)
        "MS Excel 97 Vorlage/Template",    // .xlt
        "Calc MS Excel 2007 XML",          // .xlsx
        "Calc MS Excel 2007 XML Template", // .xltx
        "Calc MS Excel 2007 VBA XML",      // .xlsm
        "Calc Office Open XML",            // .xlsx, strict
    };
    return std::find(kFilters.begin(), kFilters.end(), filterName) != kFilters.end();
}

} // namespace quillmoor::uno
