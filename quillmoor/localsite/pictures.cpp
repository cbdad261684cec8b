/*
 * Picks the picture out of an upload, decides whether an ad may take it, and reduces an accepted
 * one to name, size and digest. The steps depend on each other: chosenPicture may return null,
 * pictureRefusal turns that null into a message, and receivedPicture needs a file that got no
 * refusal. No state is kept here; the count already held and the limits come from the caller.
 */
#include "pictures.h"

#include "ad_fields.h"
#include "sha256.h"
#include "text.h"

#include <algorithm>
#include <array>

namespace quillmoor::localsite {
namespace {

using namespace std::string_view_literals;

// The kinds the site takes, known by their first bytes whatever the name or
// the declared type says.
constexpr std::array kPictureSignatures = {
    "\xFF\xD8\xFF"sv,      // JPEG
    "\x89PNG\r\n\x1A\n"sv, // PNG
    "GIF87a"sv,            // GIF
    "GIF89a"sv,            // GIF
};

// Input shorter than a signature doesn't match it, so an empty file is refused too.
bool isPicture(std::string_view bytes) {
    return std::any_of(kPictureSignatures.begin(), kPictureSignatures.end(),
                       [&](std::string_view signature) { return bytes.starts_with(signature); });
}

// "C:\photos\cat.png" gives "cat.png"; a name without a separator comes back whole.
std::string baseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string quoted(const UploadedFile& file) {
    return "\"" + baseName(file.fileName) + "\"";
}

} // namespace

// The result points into `files` and lives no longer than that vector. The first match wins.
const UploadedFile* chosenPicture(const std::vector<UploadedFile>& files) {
    const auto found = std::find_if(files.begin(), files.end(), [](const UploadedFile& file) {
        return file.field == kPictureField && !file.fileName.empty();
    });
    return found == files.end() ? nullptr : &*found;
}

std::optional<PictureRefusal> pictureRefusal(const UploadedFile* file, std::size_t held,
                                             const PictureLimits& limits) {
    if (file == nullptr)
        return PictureRefusal{400, "No picture was chosen. Choose a JPEG, PNG or GIF file, "
                                   "then press \"add this picture\"."};
    // `held` doesn't count the new picture: with a maximum of 4, holding 3 passes and holding 4 is
    // refused.
    if (held >= limits.maxCount)
        return PictureRefusal{422, "An ad may have at most " + groupedDigits(limits.maxCount) +
                                       (limits.maxCount == 1 ? " picture." : " pictures.")};
    if (file->bytes.size() > limits.maxBytes)
        return PictureRefusal{413, "The picture " + quoted(*file) + " is " +
                                       groupedDigits(file->bytes.size()) +
                                       " bytes; a picture may be at most " +
                                       groupedDigits(limits.maxBytes) + " bytes."};
    if (!isPicture(file->bytes))
        return PictureRefusal{415,
                              "The file " + quoted(*file) + " is not a JPEG, PNG or GIF picture."};
    return std::nullopt;
}

ReceivedPicture receivedPicture(const UploadedFile& file) {
    return {baseName(file.fileName), file.bytes.size(), sha256Hex(file.bytes)};
}

} // namespace quillmoor::localsite
