/*
 * Judges a workbook file by reading it whole into memory and walking its zip structure.
 * checkWorkbookArchive finds the end record by scanning back from the file's end, takes the
 * directory's place and entry count from it, and walks the directory twice: once for the ODF
 * manifest, to learn which parts are encrypted, then to unpack and check the readable members.
 * Unpacked bytes stream through a callback into the XML check or the manifest reader. Offsets come
 * from the file itself, so ranges are tested before they are read. The first damage found ends the
 * check.
 */
#include "zip_check.h"

#include "compound_file.h"
#include "odf_manifest.h"
#include "xml_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace quillmoor::uno {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::string_view kManifest = "META-INF/manifest.xml";
constexpr std::string_view kContent = "content.xml";
// Larger files are left to the office: reading them whole costs more than it saves.
constexpr std::uintmax_t kLargestChecked = std::uintmax_t{1} << 30;

// Holds the file and reads zip's little-endian numbers at any offset. u16, u32 and at do not test
// the offset; the caller must have made sure, with has or a size test, that the bytes are there.
class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data) : data_(std::move(data)) {}
    std::size_t size() const { return data_.size(); }
    bool has(std::size_t offset, std::size_t length) const {
        // Subtracting, instead of adding offset and length, keeps a huge value from wrapping round
        // to a small one. With 100 bytes, offset 90 allows length 10 but not 11.
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        // The bytes 50 4B 03 04 give 0x4B50 and 0x0403, joined as 0x04034B50, which is
        // kLocalHeader.
        return static_cast<std::uint32_t>(u16(offset)) |
               (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }
    const unsigned char* at(std::size_t offset) const { return data_.data() + offset; }
    std::span<const unsigned char> all() const { return data_; }

private:
    std::vector<unsigned char> data_;
};

// One directory entry. Sizes and CRC are taken from the directory, not from the member's local
// header, which may leave them zero when the archive was written as a stream.
struct Member {
    std::string name;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t packedSize;
    std::uint32_t size;
    std::uint32_t headerOffset;
};

using Chunks = std::function<void(const unsigned char* data, std::size_t length)>;

// The parts of a workbook archive that hold XML, by their names; pictures and
// binary parts are left alone.
bool isXmlPart(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels");
}

// The CRC and size of a deflated stream, or nothing when it does not inflate.
// The unpacked bytes go to `chunks` as they come.
std::optional<std::pair<std::uint32_t, std::uint64_t>>
inflated(const unsigned char* packed, std::size_t length, const Chunks& chunks) {
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate data, as zip stores it, without a zlib
    // header and trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    std::array<unsigned char, 64 * 1024> out{};
    stream.next_in = const_cast<unsigned char*>(packed); // zlib's API is not const-correct
    stream.avail_in = static_cast<uInt>(length);
    uLong crc = crc32(0, nullptr, 0);
    // Counted in 64 bits, so a stream that unpacks past 4 GiB cannot wrap round to match the
    // 32-bit size in the directory.
    std::uint64_t total = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = out.size() - stream.avail_out;
        crc = crc32(crc, out.data(), static_cast<uInt>(produced));
        chunks(out.data(), produced);
        total += produced;
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // input ended before the stream did
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return std::make_pair(static_cast<std::uint32_t>(crc), total);
}

// Unpacks `member`, handing its bytes to `chunks`; what is wrong with it, or nothing.
std::optional<std::string> unpack(const Bytes& bytes, const Member& member, const Chunks& chunks) {
    const std::string part = "part '" + member.name + "'";
    if (!bytes.has(member.headerOffset, 30) || bytes.u32(member.headerOffset) != kLocalHeader)
        return part + " is missing";
    // The data follow the 30 fixed bytes, the name and the extra field. Both lengths are read from
    // the local header, since its extra field may differ in length from the directory's.
    const std::size_t data = std::size_t{member.headerOffset} + 30 +
                             bytes.u16(member.headerOffset + 26) +
                             bytes.u16(member.headerOffset + 28);
    if (!bytes.has(data, member.packedSize))
        return part + " is cut short";
    if (member.method == 0) {
        const uLong crc = crc32(crc32(0, nullptr, 0), bytes.at(data), member.packedSize);
        if (member.size != member.packedSize || crc != member.crc)
            return part + " does not match its checksum";
        // A stored member is handed on only after its checksum holds. A deflated one is handed on
        // while it unpacks, so its receiver may already have seen bytes that the checks then
        // reject.
        chunks(bytes.at(data), member.packedSize);
    } else {
        const auto result = inflated(bytes.at(data), member.packedSize, chunks);
        if (!result)
            return part + " cannot be unpacked";
        if (result->first != member.crc || result->second != member.size)
            return part + " does not match its checksum";
    }
    return std::nullopt;
}

// `encrypted`: the part is stored encrypted, so its bytes are not XML until decrypted.
std::optional<std::string> checkMember(const Bytes& bytes, const Member& member, bool encrypted) {
    std::optional<XmlCheck> xml;
    // An empty part is kept from the XML check, which would call it broken for having no root
    // element.
    if (isXmlPart(member.name) && member.size > 0 && !encrypted)
        xml.emplace();
    const Chunks toXml = [&xml](const unsigned char* chunk, std::size_t length) {
        if (xml)
            xml->feed(chunk, length);
    };
    if (auto damage = unpack(bytes, member, toXml))
        return damage;
    if (xml)
        if (auto broken = xml->finish())
            return "part '" + member.name + "' " + *broken;
    return std::nullopt;
}

// The directory entry at `offset` and where the next one starts; nothing when
// the entry is damaged.
std::optional<std::pair<Member, std::size_t>> directoryEntry(const Bytes& bytes,
                                                             std::size_t offset) {
    if (!bytes.has(offset, 46) || bytes.u32(offset) != kCentralHeader)
        return std::nullopt;
    const std::uint16_t nameLength = bytes.u16(offset + 28);
    // The next entry follows 46 fixed bytes, the name, the extra field and the comment: for
    // 'content.xml' with neither of the last two, 46 + 11 = 57 bytes on.
    const std::size_t next =
        offset + 46 + nameLength + bytes.u16(offset + 30) + bytes.u16(offset + 32);
    if (!bytes.has(offset + 46, nameLength) || next > bytes.size())
        return std::nullopt;
    return std::make_pair(
        Member{std::string(reinterpret_cast<const char*>(bytes.at(offset + 46)), nameLength),
               bytes.u16(offset + 8), bytes.u16(offset + 10), bytes.u32(offset + 16),
               bytes.u32(offset + 20), bytes.u32(offset + 24), bytes.u32(offset + 42)},
        next);
}

// Members this check can read: not zip-encrypted, stored or deflated, no zip64 sizes.
bool isReadable(const Member& member) {
    const bool encrypted = (member.flags & 1) != 0;
    return !encrypted && (member.method == 0 || member.method == 8) &&
           member.packedSize != 0xFFFFFFFF && member.size != 0xFFFFFFFF;
}

// The parts an ODF manifest lists as encrypted; none without a readable manifest.
std::set<std::string> encryptedParts(const Bytes& bytes, std::size_t directory,
                                     std::uint16_t count) {
    std::size_t offset = directory;
    for (std::uint16_t index = 0; index < count; ++index) {
        const auto entry = directoryEntry(bytes, offset);
        if (!entry)
            break; // the walk over every member reports it
        const Member& member = entry->first;
        offset = entry->second;
        if (member.name != kManifest || !isReadable(member))
            continue;
        ManifestReader manifest;
        const Chunks toManifest = [&manifest](const unsigned char* chunk, std::size_t length) {
            manifest.feed(chunk, length);
        };
        // A damaged manifest gives no names here; the walk over every member reports it when it
        // gets that far.
        if (unpack(bytes, member, toManifest))
            return {};
        return manifest.finish();
    }
    return {};
}

// An encrypted .xlsx is no zip: a compound document holds the encrypted package.
bool isEncryptedOfficeOpenXml(const Bytes& bytes) {
    const std::vector<std::u16string> streams = compoundStreamNames(bytes.all());
    const auto holds = [&streams](std::u16string_view name) {
        return std::find(streams.begin(), streams.end(), name) != streams.end();
    };
    // Both streams are needed; a compound file without them, such as a plain .xls, comes back as
    // neither damaged nor protected.
    return holds(u"EncryptionInfo") && holds(u"EncryptedPackage");
}

} // namespace

ArchiveCheck checkWorkbookArchive(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    const std::streamoff length = file.tellg();
    if (length < 4 || static_cast<std::uintmax_t>(length) > kLargestChecked)
        return {};
    std::vector<unsigned char> data(static_cast<std::size_t>(length));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), length))
        return {};
    const Bytes bytes(std::move(data));
    if (isCompoundFile(bytes.all()))
        return {std::nullopt, isEncryptedOfficeOpenXml(bytes)};
    if (bytes.u32(0) != kLocalHeader)
        return {};
    const auto damaged = [](std::string damage) { return ArchiveCheck{std::move(damage)}; };

    std::optional<std::size_t> end;
    if (bytes.size() >= kEndRecordSize) {
        // The end record may be followed by a comment of up to 65,535 bytes, so it is sought
        // backwards from the last place where it fits. In a file of 100,000 bytes that is offset
        // 99,978 down to 34,443.
        const std::size_t last = bytes.size() - kEndRecordSize;
        const std::size_t first = last > kMaxComment ? last - kMaxComment : 0;
        // The comparison comes before the decrement, so the body sees last down to first, both
        // included, even when first is 0.
        for (std::size_t offset = last + 1; offset-- > first;)
            if (bytes.u32(offset) == kEndOfDirectory) {
                end = offset;
                break;
            }
    }
    if (!end)
        return damaged("the archive's table of contents is missing (the file is cut short)");
    const std::uint16_t count = bytes.u16(*end + 10);
    const std::uint32_t directory = bytes.u32(*end + 16);
    if (count == 0xFFFF || directory == 0xFFFFFFFF)
        return {}; // zip64: not what spreadsheet programs write for small books
    if (!bytes.has(directory, 0))
        return damaged("the archive's table of contents points outside the file");

    // The manifest may stand after the parts it describes, so it is read before any part is
    // judged.
    const std::set<std::string> encrypted = encryptedParts(bytes, directory, count);
    std::size_t offset = directory;
    for (std::uint16_t index = 0; index < count; ++index) {
        const auto entry = directoryEntry(bytes, offset);
        if (!entry)
            return damaged("the archive's table of contents is damaged");
        const Member& member = entry->first;
        offset = entry->second;
        if (!isReadable(member))
            continue;
        if (auto damage = checkMember(bytes, member, encrypted.contains(member.name)))
            return damaged(std::move(*damage));
    }
    // An ODF file counts as protected when its manifest lists content.xml as encrypted. Damage has
    // returned earlier, with passwordProtected left false.
    return {std::nullopt, encrypted.contains(std::string(kContent))};
}

} // namespace quillmoor::uno
