/*
 * Declares conversions between wide text and UTF-8 and brings two comkit helpers into tessel::com.
 */
#pragma once

#include "automation_string.h"

#include <string>
#include <string_view>

namespace tessel::com {

using comkit::allocateString;
using comkit::textOf;

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

} // namespace tessel::com
