#include "zip_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <expat.h>
#include <fstream>
#include <functional>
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
// Larger files are left to the office: reading them whole costs more than it saves.
constexpr std::uintmax_t kLargestChecked = std::uintmax_t{1} << 30;

class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data) : data_(std::move(data)) {}
    std::size_t size() const { return data_.size(); }
    bool has(std::size_t offset, std::size_t length) const {
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) |
               (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }
    const unsigned char* at(std::size_t offset) const { return data_.data() + offset; }

private:
    std::vector<unsigned char> data_;
};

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

// Well-formedness of one part, fed as it is unpacked. The office reads a
// sheet whose XML breaks off as far as it goes and says nothing.
class XmlCheck {
public:
    XmlCheck() : parser_(XML_ParserCreate(nullptr)) {}
    ~XmlCheck() {
        if (parser_)
            XML_ParserFree(parser_);
    }
    XmlCheck(const XmlCheck&) = delete;
    XmlCheck& operator=(const XmlCheck&) = delete;

    void feed(const unsigned char* data, std::size_t length) {
        constexpr std::size_t kChunk = 1 << 20;
        for (std::size_t done = 0; ok_ && done < length; done += kChunk) {
            const auto size = static_cast<int>(std::min(kChunk, length - done));
            parse(reinterpret_cast<const char*>(data + done), size, XML_FALSE);
        }
    }

    // Nothing when the part was well-formed, else where and why it is not.
    std::optional<std::string> finish() {
        parse(nullptr, 0, XML_TRUE);
        if (ok_)
            return std::nullopt;
        return "is not well-formed XML (line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
               ": " + XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
    }

private:
    void parse(const char* data, int length, XML_Bool last) {
        // Without memory for a parser the part goes unjudged, as unusual parts do.
        if (parser_ && ok_ && XML_Parse(parser_, data, length, last) != XML_STATUS_OK)
            ok_ = false;
    }

    XML_Parser parser_;
    bool ok_ = true;
};

// The CRC and size of a deflated stream, or nothing when it does not inflate.
// The unpacked bytes go to `chunks` as they come.
std::optional<std::pair<std::uint32_t, std::uint64_t>>
inflated(const unsigned char* packed, std::size_t length, const Chunks& chunks) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    std::array<unsigned char, 64 * 1024> out{};
    stream.next_in = const_cast<unsigned char*>(packed); // zlib's API is not const-correct
    stream.avail_in = static_cast<uInt>(length);
    uLong crc = crc32(0, nullptr, 0);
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

std::optional<std::string> checkMember(const Bytes& bytes, const Member& member) {
    const std::string part = "part '" + member.name + "'";
    if (!bytes.has(member.headerOffset, 30) || bytes.u32(member.headerOffset) != kLocalHeader)
        return part + " is missing";
    const std::size_t data = std::size_t{member.headerOffset} + 30 +
                             bytes.u16(member.headerOffset + 26) +
                             bytes.u16(member.headerOffset + 28);
    if (!bytes.has(data, member.packedSize))
        return part + " is cut short";
    std::optional<XmlCheck> xml;
    if (isXmlPart(member.name) && member.size > 0)
        xml.emplace();
    const Chunks toXml = [&xml](const unsigned char* chunk, std::size_t length) {
        if (xml)
            xml->feed(chunk, length);
    };
    if (member.method == 0) {
        const uLong crc = crc32(crc32(0, nullptr, 0), bytes.at(data), member.packedSize);
        if (member.size != member.packedSize || crc != member.crc)
            return part + " does not match its checksum";
        toXml(bytes.at(data), member.packedSize);
    } else {
        const auto result = inflated(bytes.at(data), member.packedSize, toXml);
        if (!result)
            return part + " cannot be unpacked";
        if (result->first != member.crc || result->second != member.size)
            return part + " does not match its checksum";
    }
    if (xml)
        if (auto broken = xml->finish())
            return part + " " + *broken;
    return std::nullopt;
}

} // namespace

std::optional<std::string> findZipDamage(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff length = file.tellg();
    if (length < 4 || static_cast<std::uintmax_t>(length) > kLargestChecked)
        return std::nullopt;
    std::vector<unsigned char> data(static_cast<std::size_t>(length));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), length))
        return std::nullopt;
    const Bytes bytes(std::move(data));
    if (bytes.u32(0) != kLocalHeader)
        return std::nullopt;

    std::optional<std::size_t> end;
    if (bytes.size() >= kEndRecordSize) {
        const std::size_t last = bytes.size() - kEndRecordSize;
        const std::size_t first = last > kMaxComment ? last - kMaxComment : 0;
        for (std::size_t offset = last + 1; offset-- > first;)
            if (bytes.u32(offset) == kEndOfDirectory) {
                end = offset;
                break;
            }
    }
    if (!end)
        return "the archive's table of contents is missing (the file is cut short)";
    const std::uint16_t count = bytes.u16(*end + 10);
    const std::uint32_t directory = bytes.u32(*end + 16);
    if (count == 0xFFFF || directory == 0xFFFFFFFF)
        return std::nullopt; // zip64: not what spreadsheet programs write for small books
    if (!bytes.has(directory, 0))
        return "the archive's table of contents points outside the file";

    std::size_t offset = directory;
    for (std::uint16_t index = 0; index < count; ++index) {
        if (!bytes.has(offset, 46) || bytes.u32(offset) != kCentralHeader)
            return "the archive's table of contents is damaged";
        const std::uint16_t nameLength = bytes.u16(offset + 28);
        const std::size_t next =
            offset + 46 + nameLength + bytes.u16(offset + 30) + bytes.u16(offset + 32);
        if (!bytes.has(offset + 46, nameLength) || next > bytes.size())
            return "the archive's table of contents is damaged";
        const Member member{
            std::string(reinterpret_cast<const char*>(bytes.at(offset + 46)), nameLength),
            bytes.u16(offset + 8),
            bytes.u16(offset + 10),
            bytes.u32(offset + 16),
            bytes.u32(offset + 20),
            bytes.u32(offset + 24),
            bytes.u32(offset + 42)};
        offset = next;
        const bool encrypted = (member.flags & 1) != 0;
        if (encrypted || (member.method != 0 && member.method != 8) ||
            member.packedSize == 0xFFFFFFFF || member.size == 0xFFFFFFFF)
            continue;
        if (auto damage = checkMember(bytes, member))
            return damage;
    }
    return std::nullopt;
}

} // namespace quillmoor::uno
