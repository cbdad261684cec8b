#pragma once

#include "options.h"
#include "other_progress.h"
#include "page_writer.h"
#include "pictures.h"
#include "text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// The other site's posting pages, one function each. Each step's form posts
// back to the step's own address.
struct OtherForm {
    std::string_view action; // "/place/KEY/where"
    const std::vector<std::string>& problems;
};

std::string boardHomePage(const PageWriter& w);
// `region` is the region's number as sent, kept chosen when the page comes back.
std::string wherePage(const PageWriter& w, const OtherForm& form, std::string_view region);
std::string kindPage(const PageWriter& w, const OtherForm& form);
std::string detailsPage(const PageWriter& w, const OtherForm& form, const FormFields& details);
// One photo a visit; the way on is a link to `reviewPath`, not a form.
std::string photosPage(const PageWriter& w, const OtherForm& form, std::string_view reviewPath,
                       const std::vector<ReceivedPicture>& photos, const PictureLimits& limits);
std::string reviewPage(const PageWriter& w, const OtherForm& form, const OtherProgress& progress,
                       const std::vector<ReceivedPicture>& photos);
std::string livePage(const PageWriter& w, std::string_view adPath);
std::string boardAdPage(const PageWriter& w, std::uint64_t id, std::string_view headline);

} // namespace quillmoor::localsite
