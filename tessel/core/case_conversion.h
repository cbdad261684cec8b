#pragma once

#include "case_mapping.h"

namespace tessel {

std::u16string ConvertToCapital(std::u16string_view text, const CaseMapping& mapping);

// First character of every word upper, the rest lower. Words are split only by
// the space and the control characters NUL, tab, LF, VT, FF and CR.
std::u16string ConvertToProper(std::u16string_view text, const CaseMapping& mapping);

} // namespace tessel
