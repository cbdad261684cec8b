/*
 * Hashes the bytes with OpenSSL and spells the digest in lower-case hex, throwing
 * std::runtime_error if OpenSSL reports a failure.
 */
#include "sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace quillmoor::localsite {

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 digest failed");
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    // SHA-256 fills 32 bytes of the larger buffer; 0x3A becomes "3a", high half first.
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

} // namespace quillmoor::localsite
