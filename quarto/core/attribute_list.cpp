/*
 * Builds the attribute list for a data source: keyword and value pairs that each end in a NUL,
 * with one more NUL to close the list. All values are checked before anything is appended.
 */
#include "attribute_list.h"

#include "automation/automation_error.h"

#include <array>
#include <utility>

namespace quarto {
namespace {

// A NUL inside a value would end its pair early and let the rest be read as another pair, so it is
// refused with the parameter's name.
void refuseNul(std::u16string_view value, std::string_view parameter) {
    if (value.find(u'\0') != std::u16string_view::npos)
        throw automation::withDetail(automation::HostError::InvalidProcedureCall,
                                     std::string(parameter) + " holds a NUL character");
}

} // namespace

std::u16string BuildAttributeList(const DataSourceAttributes& attributes) {
    const std::array<std::pair<std::u16string_view, std::string_view>, 5> parameters = {{
        {attributes.strDSN, "strDSN"},
        {attributes.strDatabaseFileName, "strDatabaseFileName"},
        {attributes.strAppPath, "strAppPath"},
        {attributes.strUName, "strUName"},
        {attributes.strPWD, "strPWD"},
    }};
    for (const auto& [value, name] : parameters)
        refuseNul(value, name);

    std::u16string list;
    const auto pair = [&list](std::u16string_view keyword, std::u16string_view value,
                              std::u16string_view more = {}) {
        list.append(keyword).append(value).append(more).push_back(u'\0');
    };
    pair(u"DESCRIPTION=", attributes.strDSN);
    pair(u"DSN=", attributes.strDSN);
    pair(u"UID= ", attributes.strUName);
    pair(u"PWD= ", attributes.strPWD);
    // Path and file name are joined without a separator: "C:\" and "b.mdb" give "DBQ=C:\b.mdb".
    pair(u"DBQ=", attributes.strAppPath, attributes.strDatabaseFileName);
    list.push_back(u'\0');
    return list;
}

} // namespace quarto
