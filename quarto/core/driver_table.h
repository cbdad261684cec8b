#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarto {

// The drivers `CreateDSN` can name, by `intDriverNumber`; each name goes to
// the installer exactly as written.
inline constexpr std::array<std::u16string_view, 17> kDriverNames = {
    u"Microsoft Access Driver (*.Mdb)",
    u"SQL Server",
    u"Microsoft ODBC For Oracle",
    u"Microsoft FoxPro Driver (*.dbf)",
    u"Microsoft Visual FoxPro Driver (*.dbf)",
    u"Microsoft Excel Driver (*.xls)",
    u"Microsoft dBase Driver (*.dbf)",
    u"Microsoft Text Driver (*.txt;*.csv)",
    u"Microsoft Paradox Driver (*.db)",
    u"Microsoft Access- Treiber (*.Mdb)",
    u"Microsoft Excel- Treiber (*.xls)",
    u"Microsoft dBase- Treiber (*.dbf)",
    u"Microsoft Text- Treiber (*.txt;*.csv)",
    u"Microsoft Paradox- Treiber (*.db)",
    u"Microsoft Visual FoxPro- Treiber (*.dbf)",
    u"Microsoft dBase VFP Driver (*.dbf)",
    u"Microsoft FoxPro VFP Driver (*.dbf)",
};

// The table's name for `number`, or the empty name outside the table.
constexpr std::u16string_view DriverName(std::int32_t number) {
    if (number < 0 || number >= static_cast<std::int32_t>(kDriverNames.size()))
        return {};
    return kDriverNames[static_cast<std::size_t>(number)];
}

} // namespace quarto
