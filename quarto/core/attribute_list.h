#pragma once

#include <string>
#include <string_view>

namespace quarto {

struct DataSourceAttributes {
    std::u16string_view strDSN;
    std::u16string_view strDatabaseFileName;
    std::u16string_view strAppPath;
    std::u16string_view strUName;
    std::u16string_view strPWD;
};

// The installer's attribute list: DESCRIPTION, DSN, "UID= ", "PWD= " and DBQ
// (folder and file joined as given), each pair ended by a NUL and the list by
// one more. Values go in unchanged, except that a NUL inside one would split it
// into extra attributes: that raises AutomationError naming the parameter.
std::u16string BuildAttributeList(const DataSourceAttributes& attributes);

} // namespace quarto
