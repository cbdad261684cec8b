#pragma once

#include <string>
#include <string_view>

namespace quillmoor {

// Upper case of a UTF-8 text for comparing page texts: full Unicode and the
// same on every machine, whatever the user's locale.
class CaseMapping {
public:
    virtual ~CaseMapping() = default;
    virtual std::string toUpper(std::string_view utf8) const = 0;
};

} // namespace quillmoor
