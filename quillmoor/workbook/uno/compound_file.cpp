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
constexpr unsigned char kStream = 2;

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
    std::optional<std::uint32_t> sector = compound.u32(48);
    // A chain that loops back would never end: no chain is longer than the file.
    for (std::size_t step = 0; sector && step < compound.sectorCount(*size); ++step) {
        const auto offset = compound.sectorOffset(*sector, *size);
        if (!offset)
            break;
        for (std::size_t entry = *offset; entry < *offset + *size; entry += kEntrySize) {
            // The name's length in bytes counts its closing zero.
            const std::size_t nameBytes = compound.u16(entry + 64);
            if (file[entry + 66] != kStream || nameBytes < 2 || nameBytes > 64)
                continue;
            std::u16string name;
            for (std::size_t at = entry; at + 2 < entry + nameBytes; at += 2)
                name.push_back(static_cast<char16_t>(compound.u16(at)));
            names.push_back(std::move(name));
        }
        sector = compound.next(*sector, *size);
    }
    return names;
}

} // namespace quillmoor::uno
