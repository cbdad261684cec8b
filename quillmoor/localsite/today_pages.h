#pragma once

#include "options.h"
#include "page_writer.h"
#include "pictures.h"
#include "text.h"
#include "today_choices.h"
#include "today_progress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// Today's posting pages, one function each. Every page is a form posted back
// to the session's address for its step.
struct TodayForm {
    std::string_view action; // "/k/KEY?s=area"
    const std::vector<std::string>& problems;
};

std::string todayHomePage(const PageWriter& w);
std::string copyFromAnotherPage(const PageWriter& w, const TodayForm& form);
std::string areaPage(const PageWriter& w, const TodayForm& form);
std::string subareaPage(const PageWriter& w, const TodayForm& form, const Region& area);
std::string postingTypePage(const PageWriter& w, const TodayForm& form);
std::string postingCategoryPage(const PageWriter& w, const TodayForm& form,
                                const PostingType& type);
std::string editPage(const PageWriter& w, const TodayForm& form, const FormFields& edit);
// The map; when `outside`, the question whether to keep the area instead of continue.
std::string mapPage(const PageWriter& w, const TodayForm& form, const TodayProgress& progress,
                    bool outside);
// Files chosen go up by script to `uploadPath`, one request each.
std::string editImagePage(const PageWriter& w, const TodayForm& form, std::string_view uploadPath,
                          const std::vector<ReceivedPicture>& pictures,
                          const PictureLimits& limits);
std::string draftPage(const PageWriter& w, const TodayForm& form, const TodayProgress& progress,
                      const std::vector<ReceivedPicture>& pictures);

// The pages a posting ends on; `plain`: their words in paragraphs and the
// posting's address as a plain link, as another rendering of them has it.
std::string thanksPage(const PageWriter& w, const TodayProgress& progress, bool plain);
std::string mailLoopPage(const PageWriter& w, const TodayProgress& progress, bool plain);
std::string postCountPage(const PageWriter& w, bool plain);
std::string publishedAdPage(const PageWriter& w, std::uint64_t number);
std::string deletedAdPage(const PageWriter& w, std::string_view title);

// What the images page and the upload's answer say; "images" whatever the count.
std::string imageCountText(std::size_t count);

} // namespace quillmoor::localsite
