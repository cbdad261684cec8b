#pragma once

#include "case_mapping.h"

namespace tessel::com {

// The system's case tables for the user's default locale.
class WindowsCaseMapping final : public CaseMapping {
public:
    std::u16string toUpper(std::u16string_view text) const override;
    std::u16string toLower(std::u16string_view text) const override;
};

} // namespace tessel::com
