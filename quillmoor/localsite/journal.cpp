#include "journal.h"

#include <cerrno>
#include <cstring>
#include <set>

namespace quillmoor::localsite {

namespace {

// A name received twice keeps its first value, so the object has unique keys.
std::string fieldsObject(const FormFields& fields) {
    std::string out = "{";
    std::set<std::string_view> seen;
    for (const auto& field : fields) {
        if (!seen.insert(field.name).second)
            continue;
        if (seen.size() > 1)
            out += ',';
        out += jsonString(field.name) + ':' + jsonString(field.value);
    }
    return out + '}';
}

std::string picturesArray(const std::vector<ReceivedPicture>& pictures) {
    std::string out = "[";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const ReceivedPicture& picture = pictures[i];
        out += (i > 0 ? ",{\"name\":" : "{\"name\":") + jsonString(picture.name) +
               ",\"size\":" + std::to_string(picture.size) +
               ",\"sha256\":" + jsonString(picture.sha256) + '}';
    }
    return out + ']';
}

} // namespace

std::string lineTime() {
    return utcTimestamp(std::chrono::system_clock::now());
}

std::string postEntry(const PostedAd& ad, std::string_view time) {
    return "{\"event\":\"post\",\"region\":" + jsonString(ad.region) +
           ",\"city\":" + jsonString(ad.city) + ",\"category\":" + jsonString(ad.category) +
           ",\"subCategory\":" + jsonString(ad.subCategory) +
           ",\"fields\":" + fieldsObject(ad.fields) +
           ",\"pictures\":" + picturesArray(ad.pictures) + ",\"time\":" + jsonString(time) + '}';
}

std::string todayPostEntry(const TodayPostedAd& ad, std::string_view event, std::string_view time,
                           std::string_view id) {
    const std::string idMember = id.empty() ? std::string() : ",\"id\":" + jsonString(id);
    return "{\"event\":" + jsonString(event) + ",\"flow\":\"today\"" + idMember +
           ",\"area\":" + jsonString(ad.area) + ",\"subarea\":" + jsonString(ad.subarea) +
           ",\"typeId\":" + jsonString(ad.typeId) + ",\"type\":" + jsonString(ad.type) +
           ",\"categoryId\":" + std::to_string(ad.categoryId) +
           ",\"category\":" + jsonString(ad.category) + ",\"fields\":" + fieldsObject(ad.fields) +
           ",\"map\":" + jsonString(ad.map) + ",\"pictures\":" + picturesArray(ad.pictures) +
           ",\"address\":" + jsonString(ad.address) + ",\"time\":" + jsonString(time) + '}';
}

std::string otherPostEntry(const OtherPostedAd& ad, std::string_view time) {
    return "{\"event\":\"post\",\"flow\":\"other\",\"region\":" + jsonString(ad.region) +
           ",\"town\":" + jsonString(ad.town) + ",\"kind\":" + jsonString(ad.kind) +
           ",\"fields\":" + fieldsObject(ad.fields) +
           ",\"pictures\":" + picturesArray(ad.pictures) +
           ",\"address\":" + jsonString(ad.address) + ",\"time\":" + jsonString(time) + '}';
}

std::string manageEntry(std::string_view event, std::string_view id, std::string_view address,
                        std::string_view time) {
    return "{\"event\":" + jsonString(event) + ",\"id\":" + jsonString(id) +
           ",\"address\":" + jsonString(address) + ",\"time\":" + jsonString(time) + '}';
}

std::string resendEntry(std::string_view email, std::string_view time) {
    return "{\"event\":\"resend\",\"email\":" + jsonString(email) +
           ",\"time\":" + jsonString(time) + '}';
}

std::string verificationEntry(std::string_view word, std::string_view time) {
    return "{\"event\":\"verification\",\"word\":" + jsonString(word) +
           ",\"time\":" + jsonString(time) + '}';
}

Journal::~Journal() {
    if (file_ != nullptr)
        std::fclose(file_);
}

bool Journal::open(const std::string& path, std::string& error) {
    std::lock_guard lock(mutex_);
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        error = "cannot open journal " + path + ": " + std::strerror(errno);
        return false;
    }
    // The old file is closed only once the new one is open, so a failed call leaves the journal
    // writing where it did.
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = file;
    return true;
}

bool Journal::append(std::string_view line) {
    std::lock_guard lock(mutex_);
    // Having no file is a choice, not a failure, so callers see success.
    if (file_ == nullptr)
        return true;
    const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                         std::fputc('\n', file_) != EOF;
    // The flush runs even after a short write, and its result counts: buffered bytes may fail only
    // now, as on a full disk.
    return std::fflush(file_) == 0 && written;
}

} // namespace quillmoor::localsite
