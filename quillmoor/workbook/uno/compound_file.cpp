#include "compound_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace quillmoor::uno {
namespace {

constexpr std::array<unsigned char, 8> kMagic{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint32_t kLastSector = 0xFFFFFFFA; // higher numbers end or mark chains
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr unsigned char kStream = 2;
constexpr unsigned char kRoot = 5;
constexpr std::size_t kMiniSectorSize = 64;

class CompoundFile {
public:
    explicit CompoundFile(std::span<const unsigned char> file) : file_(file) {}

    // 512 or 4096; nothing for a header this reader does not know.
    std::optional<std::size_t> sectorSize() const {
        const std::uint16_t shift = u16(30);
        if (shift != 9 && shift != 12)
            return std::nullopt;
        return std::size_t{1} << shift;
    }

    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(file_[offset] | (file_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) |
               (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }

    // Where sector `sector` starts, when all of it is in the file.
    std::optional<std::size_t> sectorOffset(std::uint32_t sector, std::size_t size) const {
        if (sector > kLastSector)
            return std::nullopt;
        const std::size_t offset = (std::size_t{sector} + 1) * size;
        if (offset > file_.size() || size > file_.size() - offset)
            return std::nullopt;
        return offset;
    }

    // The sector after `sector` in its chain, from the allocation table.
    std::optional<std::uint32_t> next(std::uint32_t sector, std::size_t size) const {
        const std::size_t perSector = size / 4;
        const auto tableSector = allocationSector(sector / perSector, size);
        if (!tableSector)
            return std::nullopt;
        const auto offset = sectorOffset(*tableSector, size);
        if (!offset)
            return std::nullopt;
        return u32(*offset + 4 * (sector % perSector));
    }

    std::size_t sectorCount(std::size_t size) const { return file_.size() / size; }

    std::size_t fileSize() const { return file_.size(); }
    unsigned char byte(std::size_t offset) const { return file_[offset]; }

private:
    // The sector holding part `index` of the allocation table: the header
    // lists the first 109, a chain of list sectors the rest.
    std::optional<std::uint32_t> allocationSector(std::size_t index, std::size_t size) const {
        if (index < kHeaderFatSlots)
            return u32(76 + 4 * index);
        index -= kHeaderFatSlots;
        const std::size_t perListSector = size / 4 - 1; // the last slot links the next
        std::uint32_t list = u32(68);
        for (std::size_t step = 0; step <= sectorCount(size); ++step) {
            const auto offset = sectorOffset(list, size);
            if (!offset)
                return std::nullopt;
            if (index < perListSector)
                return u32(*offset + 4 * index);
            index -= perListSector;
            list = u32(*offset + 4 * perListSector);
        }
        return std::nullopt;
    }

    std::span<const unsigned char> file_;
};

struct DirectoryEntry {
    std::u16string name;
    unsigned char kind;
    std::uint32_t start;
    std::uint64_t size;
};

// The directory's entries, and whether its chain of sectors ran to its end
// inside the file (a file cut short loses its directory, or part of it).
struct Directory {
    std::vector<DirectoryEntry> entries;
    bool whole = false;
};

Directory readDirectory(const CompoundFile& compound, std::size_t size) {
    Directory directory;
    std::optional<std::uint32_t> sector = compound.u32(48);
    // A chain that loops back would never end: no chain is longer than the file.
    for (std::size_t step = 0; sector && step < compound.sectorCount(size); ++step) {
        if (*sector == kEndOfChain) {
            directory.whole = true;
            break;
        }
        const auto offset = compound.sectorOffset(*sector, size);
        if (!offset)
            break;
        for (std::size_t entry = *offset; entry < *offset + size; entry += kEntrySize) {
            // The name's length in bytes counts its closing zero.
            const std::size_t nameBytes = compound.u16(entry + 64);
            const unsigned char kind = compound.byte(entry + 66);
            if ((kind != kStream && kind != kRoot) || nameBytes < 2 || nameBytes > 64)
                continue;
            std::u16string name;
            for (std::size_t at = entry; at + 2 < entry + nameBytes; at += 2)
                name.push_back(static_cast<char16_t>(compound.u16(at)));
            // Files of 512-byte sectors keep only the low half of the size.
            const std::uint64_t streamSize =
                size == 512
                    ? compound.u32(entry + 120)
                    : compound.u32(entry + 120) | (std::uint64_t{compound.u32(entry + 124)} << 32);
            directory.entries.push_back(
                {std::move(name), kind, compound.u32(entry + 116), streamSize});
        }
        sector = compound.next(*sector, size);
    }
    return directory;
}

// True when the chain from `start` holds `length` bytes of sectors, all inside the file.
bool chainCovers(const CompoundFile& compound, std::uint32_t start, std::uint64_t length,
                 std::size_t size) {
    const std::uint64_t needed = (length + size - 1) / size;
    if (needed > compound.sectorCount(size))
        return false;
    std::optional<std::uint32_t> sector = start;
    for (std::uint64_t index = 0; index < needed; ++index) {
        if (!sector || !compound.sectorOffset(*sector, size))
            return false;
        sector = compound.next(*sector, size);
    }
    return true;
}

} // namespace

bool isCompoundFile(std::span<const unsigned char> file) {
    return file.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), file.begin());
}

std::vector<std::u16string> compoundStreamNames(std::span<const unsigned char> file) {
    if (!isCompoundFile(file) || file.size() < kHeaderSize)
        return {};
    const CompoundFile compound(file);
    const auto size = compound.sectorSize();
    if (!size)
        return {};
    std::vector<std::u16string> names;
    for (DirectoryEntry& entry : readDirectory(compound, *size).entries)
        if (entry.kind == kStream)
            names.push_back(std::move(entry.name));
    return names;
}

std::optional<std::string> compoundStreamDamage(std::span<const unsigned char> file,
                                                std::u16string_view stream) {
    if (!isCompoundFile(file) || file.size() < kHeaderSize)
        return "it is not a compound document";
    const CompoundFile compound(file);
    const auto size = compound.sectorSize();
    if (!size)
        return "its compound document header is damaged";
    const Directory directory = readDirectory(compound, *size);
    if (!directory.whole)
        return "its directory of streams is cut short";
    const auto named = [&directory](unsigned char kind, std::u16string_view name) {
        return std::find_if(directory.entries.begin(), directory.entries.end(),
                            [&](const DirectoryEntry& entry) {
                                return entry.kind == kind && (name.empty() || entry.name == name);
                            });
    };
    const auto found = named(kStream, stream);
    if (found == directory.entries.end())
        return "it holds no workbook stream";
    // Streams under the cut-off live in the mini stream, which the root entry's chain holds.
    const bool small = found->size < compound.u32(56);
    if (!small)
        return chainCovers(compound, found->start, found->size, *size)
                   ? std::nullopt
                   : std::optional<std::string>("its workbook stream is cut short");
    const auto root = named(kRoot, u"");
    if (root == directory.entries.end() || !chainCovers(compound, root->start, root->size, *size) ||
        std::uint64_t{found->start} * kMiniSectorSize >= root->size)
        return "its workbook stream is cut short";
    return std::nullopt;
}

} // namespace quillmoor::uno
