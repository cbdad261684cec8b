#pragma once

#include <string>
#include <string_view>

namespace tessel {

// The platform's locale-aware case tables (ICU on Linux, the system's mapping
// on Windows). A mapping may change a text's length (German sharp s).
class CaseMapping {
public:
    virtual ~CaseMapping() = default;
    virtual std::u16string toUpper(std::u16string_view text) const = 0;
    virtual std::u16string toLower(std::u16string_view text) const = 0;
};

} // namespace tessel
