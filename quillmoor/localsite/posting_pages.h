#pragma once

#include "options.h"
#include "page_writer.h"
#include "pictures.h"
#include "site_paths.h"
#include "text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// The steps of one posting, from the ad form to the confirmation.

// The ad form, filled with `ad` and listing `problems` when it came back.
std::string formPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                     const std::vector<std::string>& problems);

// What the preview page asks for besides the ad.
struct PreviewRequest {
    std::string_view key;   // the posting's session key
    std::string_view word;  // the verification word; empty: none asked for
    std::string_view error; // why the page is shown again; empty the first time
};

std::string previewPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                        const PreviewRequest& asked, bool withFrames);
// What the images page shows besides the ad it carries.
struct ImagesRequest {
    std::string_view key;                         // the posting's session key
    const std::vector<ReceivedPicture>& pictures; // added so far
    const PictureLimits& limits;
};

// The upload form first, then the list of pictures so far, then the finish form.
std::string imagesPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                       const ImagesRequest& asked);
std::string confirmationPage(const PageWriter& w, const Placement& at, const FormFields& ad,
                             std::uint64_t number);

} // namespace quillmoor::localsite
