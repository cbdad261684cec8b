#pragma once

#include "page_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::localsite {

// The resend form's one field.
inline constexpr std::string_view kResendEmail = "email";

// Help, the resending of self-publishing emails, and the pages of plain
// information the header and footer link to.
std::string helpPage(const PageWriter& w);
std::string resendFormPage(const PageWriter& w, std::string_view email, std::string_view error);
std::string resendDonePage(const PageWriter& w, std::string_view email);
// "/about", "/safety", ... by the path's one segment; nothing for other names.
std::optional<std::string> infoPage(const PageWriter& w, std::string_view slug);

} // namespace quillmoor::localsite
