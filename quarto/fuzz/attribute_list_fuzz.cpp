/*
 * Feeds arbitrary UTF-16 text to BuildAttributeList and traps when the outcome differs from a
 * model computed here. The input is split into five values, the first one holding a NUL is noted,
 * and the built list or the raised error is compared with what those values call for. The leading
 * bytes also exercise DriverName.
 */
#include "attribute_list.h"
#include "automation/automation_error.h"
#include "driver_table.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// The input is UTF-16 code units; 0xFFFF separates the five parameters. A
// list built without error must read back as exactly the five pairs with the
// values unchanged; a NUL anywhere must be refused, naming the first parameter
// that holds one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::u16string, 5> values;
    std::size_t field = 0;
    // Two bytes make one unit; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, data + i, 2);
        if (unit == u'\xFFFF') {
            // Fewer separators leave the remaining values empty, and a fifth one ends the parsing.
            if (++field == values.size())
                break;
            continue;
        }
        values[field].push_back(unit);
    }
    if (size >= 2) {
        std::int16_t number = 0;
        std::memcpy(&number, data, 2);
        const std::u16string_view name = quarto::DriverName(number);
        // Traps when both sides agree: an index from 0 to 16 with an empty name, or one outside
        // with a name.
        if ((number >= 0 && number <= 16) == name.empty())
            __builtin_trap();
    }

    // Same order as the values, because the index found below picks the name.
    const std::array<std::string_view, 5> names = {"strDSN", "strDatabaseFileName", "strAppPath",
                                                   "strUName", "strPWD"};
    std::string_view firstWithNul;
    for (std::size_t i = 0; i < values.size() && firstWithNul.empty(); ++i)
        if (values[i].find(u'\0') != std::u16string::npos)
            firstWithNul = names[i];

    const auto& [dsn, file, folder, user, password] = values;
    std::u16string list;
    try {
        list = quarto::BuildAttributeList({.strDSN = dsn,
                                           .strDatabaseFileName = file,
                                           .strAppPath = folder,
                                           .strUName = user,
                                           .strPWD = password});
    } catch (const automation::AutomationError& error) {
        // A refusal is right only if some value held a NUL, and it must carry number 5 and name
        // that parameter.
        if (firstWithNul.empty() || error.number() != 5 ||
            error.description().find(std::string(firstWithNul) + " holds") == std::string::npos)
            __builtin_trap();
        return 0;
    }
    if (!firstWithNul.empty())
        __builtin_trap();

    const std::u16string expected = u"DESCRIPTION=" + dsn + u'\0' + u"DSN=" + dsn + u'\0' +
                                    u"UID= " + user + u'\0' + u"PWD= " + password + u'\0' +
                                    u"DBQ=" + folder + file + u'\0' + u'\0';
    if (list != expected)
        __builtin_trap();
    // Exactly five separators plus the closing one.
    std::size_t nuls = 0;
    for (const char16_t unit : list)
        nuls += unit == u'\0';
    if (nuls != 6 || list.size() < 2 || list[list.size() - 2] != u'\0')
        __builtin_trap();
    return 0;
}
