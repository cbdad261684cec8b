#pragma once

#include "options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor::localsite {

// A file as an upload form sent it.
struct UploadedFile {
    std::string field;    // the form control's name
    std::string fileName; // as the browser named it
    std::string contentType;
    std::string bytes;
};

// What the site keeps of an accepted picture: never its bytes.
struct ReceivedPicture {
    std::string name;
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hex digits
    bool operator==(const ReceivedPicture&) const = default;
};

// Why a picture was not added: the status of the page and what it says.
struct PictureRefusal {
    int status;
    std::string message;
};

// The file sent in the upload form's picture control, or nullptr when none was chosen.
const UploadedFile* chosenPicture(const std::vector<UploadedFile>& files);

// Why `file` may not join an ad that already has `held` pictures; nothing when it may.
std::optional<PictureRefusal> pictureRefusal(const UploadedFile* file, std::size_t held,
                                             const PictureLimits& limits);

// The name without any folders an old browser sent along, the size and the digest.
ReceivedPicture receivedPicture(const UploadedFile& file);

} // namespace quillmoor::localsite
