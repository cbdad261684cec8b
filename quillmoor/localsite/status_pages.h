#pragma once

#include <string>
#include <string_view>

namespace quillmoor::localsite {

inline constexpr std::string_view kHtmlType = "text/html; charset=utf-8";

// The reason phrase of an error status ("Not Found"), "Error" for one not listed.
std::string_view statusText(int status);

// A bare page naming the status, for answers the site's own pages don't cover.
std::string statusPage(int status);

} // namespace quillmoor::localsite
