#pragma once

#include "case_mapping.h"

namespace quillmoor {

// ICU's case tables of the root locale: no language-specific rules such as
// the Turkish dotted I.
class IcuCaseMapping final : public CaseMapping {
public:
    std::string toUpper(std::string_view utf8) const override;
};

} // namespace quillmoor
