#pragma once

#include <string>
#include <string_view>

namespace tessel {

// ESC/P sequences: emphasized on/off around the text, double width to the end of the line.
std::u16string PrintingBold(std::u16string_view strToPrint);
std::u16string PrintingLarge(std::u16string_view strToPrint);

} // namespace tessel
