#pragma once

#include "case_mapping.h"

namespace tessel {

// Case tables of ICU for the process's default locale.
class IcuCaseMapping final : public CaseMapping {
public:
    std::u16string toUpper(std::u16string_view text) const override;
    std::u16string toLower(std::u16string_view text) const override;
};

} // namespace tessel
