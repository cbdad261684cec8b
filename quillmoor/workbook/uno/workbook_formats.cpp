#include "workbook_formats.h"

#include <array>
#include <utility>

namespace quillmoor::uno {

std::optional<WorkbookContainer> workbookContainer(std::string_view filterName) {
    // Templates are left out: the office opens them as new untitled workbooks,
    // which store() cannot write back.
    static constexpr std::array<std::pair<std::string_view, WorkbookContainer>, 6> kFilters{{
        {"calc8", WorkbookContainer::Zip},                             // .ods
        {"OpenDocument Spreadsheet Flat XML", WorkbookContainer::Xml}, // .fods
        {"MS Excel 97", WorkbookContainer::Compound},                  // .xls (BIFF8)
        {"Calc MS Excel 2007 XML", WorkbookContainer::Zip},            // .xlsx
        {"Calc MS Excel 2007 VBA XML", WorkbookContainer::Zip},        // .xlsm
        {"Calc Office Open XML", WorkbookContainer::Zip},              // .xlsx, strict
    }};
    for (const auto& [filter, container] : kFilters)
        if (filter == filterName)
            return container;
    return std::nullopt;
}

bool isWorkbookFilter(std::string_view filterName) {
    return workbookContainer(filterName).has_value();
}

} // namespace quillmoor::uno
