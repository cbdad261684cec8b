#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace localsite_test {

// The smallest files that start as a picture of each kind does, with their
// SHA-256 digests worked out apart from the site (sha256sum).
struct PictureSample {
    std::string name;
    std::string type;
    std::string bytes;
    std::string_view sha256;
};

// A JPEG, a PNG and a GIF, in that order.
inline const std::array<PictureSample, 3>& pictureSamples() {
    using namespace std::string_literals;
    static const std::array<PictureSample, 3> samples = {{
        {"front.jpg", "image/jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"s + "front\xFF\xD9"s,
         "46c065c0488708085b838f8a535bc6c3ddeec172941ad92fa0370f405b367a67"},
        {"side.png", "image/png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0D"s + "IHDRside"s,
         "a53c416a1ae4acdc815773b6182ceb9bdf8e14aec1729507c0d2df5a5a0da0cf"},
        {"back.gif", "image/gif", "GIF89a\x01\x00\x01\x00"s + "back;"s,
         "640631b8b407f85924c1d155a0bdd0f2b3fb05c052b910e6dce71c8d2fb57445"},
    }};
    return samples;
}

inline const PictureSample& jpegSample() {
    return pictureSamples()[0];
}
inline const PictureSample& pngSample() {
    return pictureSamples()[1];
}

// A JPEG of exactly `size` bytes (at least 3).
inline std::string jpegOfSize(std::size_t size) {
    return std::string("\xFF\xD8\xFF") + std::string(size - 3, 'j');
}

} // namespace localsite_test
