#include "number_to_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessel {
namespace {

using std::string_view_literals::operator""sv;

constexpr std::array<std::string_view, 10> kUnitWords = {
    ""sv,      "One "sv, "Two "sv,   "Three "sv, "Four "sv,
    "Five "sv, "Six "sv, "Seven "sv, "Eight "sv, "Nine "sv};
constexpr std::array<std::string_view, 10> kTeenWords = {
    "Ten "sv,     "Eleven "sv,  "Twelve "sv,    "Thirteen "sv, "Fourteen "sv,
    "Fifteen "sv, "Sixteen "sv, "Seventeen "sv, "Eighteen "sv, "Nineteen "sv};
constexpr std::array<std::string_view, 10> kTensWords = {
    ""sv,       "Ten "sv,   "Twenty "sv,  "Thirty "sv, "Fourty "sv,
    "Fifty "sv, "Sixty "sv, "Seventy "sv, "Eighty "sv, "Ninety "sv};

// Indian grouping, highest group first: every group but the last is a count of
// its unit, spelled like a number below a thousand, then the group word. A
// group of 0 gets no words at all. Below a billion the crore count has two
// digits; above it the count runs into the hundreds ("One Hundred Crore ").
constexpr std::array<std::string_view, 4> kGroupWords = {"Crore "sv, "Lakh "sv, "Thousand "sv,
                                                         ""sv};

constexpr std::array<std::uint32_t, 4> indianGroups(std::uint32_t magnitude) {
    return {magnitude / 10'000'000, magnitude / 100'000 % 100, magnitude / 1'000 % 100,
            magnitude % 1'000};
}

// A group's count in words and its group word sit in a fixed-size slot so that
// a call copies whole slots: a copy of one constant size compiles to a few
// vector moves, with no length-dependent loop or library call. The longest
// text, "One Hundred Seventy Seven Crore ", fills a slot; aligned slots never
// straddle two cache lines.
constexpr std::size_t kSlotCapacity = 32;
struct alignas(kSlotCapacity) Slot {
    std::array<char, kSlotCapacity> text{};
};

// How many values each group can hold for a 32-bit magnitude, and where each
// group's slots start in the table.
constexpr std::array<std::size_t, 4> kGroupCounts = {215, 100, 100, 1000};
constexpr std::array<std::size_t, 4> kGroupStarts = {0, 215, 315, 415};
constexpr std::size_t kMinusSlot = 1415; // after the groups'
constexpr std::size_t kSlots = 1416;

// Texts as 8-bit characters, half the size of 16-bit ones, so that the table
// stays in the first-level cache; a group of 0 has the empty slot. Built by the
// compiler, so a call reads it with no first-use check or indirection.
struct WordTable {
    std::array<Slot, kSlots> slots{};
    std::array<std::uint8_t, kSlots> lengths{};
};

// Words built into a slot. Plain arrays, not std::string: some compilers'
// standard libraries cannot build strings at compile time yet.
struct SlotWriter {
    Slot& slot;
    std::size_t length = 0;

    constexpr void append(std::string_view words) {
        if (length + words.size() > kSlotCapacity)
            throw "a slot too small for its words"; // stops the build: kSlotCapacity is wrong
        std::copy(words.begin(), words.end(), slot.text.begin() + length);
        length += words.size();
    }

    // Below a hundred, a tens digit of 1 takes the teen word (Ten to Nineteen),
    // else the tens word and the unit word.
    constexpr void appendBelowThousand(std::size_t number) {
        if (number >= 100) {
            append(kUnitWords[number / 100]);
            append("Hundred "sv);
        }
        const std::size_t belowHundred = number % 100;
        if (belowHundred / 10 == 1) {
            append(kTeenWords[belowHundred % 10]);
        } else {
            append(kTensWords[belowHundred / 10]);
            append(kUnitWords[belowHundred % 10]);
        }
    }
};

constexpr WordTable buildWordTable() {
    WordTable table;
    for (std::size_t g = 0; g < kGroupCounts.size(); ++g) {
        for (std::size_t n = 1; n < kGroupCounts[g]; ++n) {
            SlotWriter writer{table.slots[kGroupStarts[g] + n]};
            writer.appendBelowThousand(n);
            writer.append(kGroupWords[g]);
            table.lengths[kGroupStarts[g] + n] = static_cast<std::uint8_t>(writer.length);
        }
    }
    SlotWriter minus{table.slots[kMinusSlot]};
    minus.append("Minus "sv);
    table.lengths[kMinusSlot] = static_cast<std::uint8_t>(minus.length);
    return table;
}

constexpr WordTable kWords = buildWordTable();

// Copies a whole slot, widening to Char.
template <typename Char> void put(const Slot& slot, Char* out) {
    for (std::size_t i = 0; i < kSlotCapacity; ++i)
        out[i] = static_cast<Char>(static_cast<unsigned char>(slot.text[i]));
}

// Room for "Minus " and four groups, each slot copied whole.
constexpr std::size_t kWordsBuffer = 5 * kSlotCapacity;

// Writes the words into `buffer` and returns their length.
template <typename Char> std::size_t writeWords(std::int32_t lngNumber, Char* buffer) {
    // The magnitude of INT32_MIN still fits 32 unsigned bits.
    const std::uint32_t magnitude = lngNumber < 0 ? 0u - static_cast<std::uint32_t>(lngNumber)
                                                  : static_cast<std::uint32_t>(lngNumber);
    const auto groups = indianGroups(magnitude);
    // "Minus " or the empty slot 0 (a crore count of 0), then the groups.
    const std::array<std::size_t, 5> slots = {
        lngNumber < 0 ? kMinusSlot : 0, kGroupStarts[0] + groups[0], kGroupStarts[1] + groups[1],
        kGroupStarts[2] + groups[2], kGroupStarts[3] + groups[3]};
    std::size_t length = 0;
    // Unrolled, the slot numbers stay in registers.
#pragma GCC unroll 5
    for (const std::size_t slot : slots) {
        put(kWords.slots[slot], buffer + length);
        length += kWords.lengths[slot];
    }
    return length;
}

} // namespace

std::u16string NumberToText(std::int32_t lngNumber) {
    std::array<char16_t, kWordsBuffer> buffer;
    std::size_t length = writeWords(lngNumber, buffer.data());
    // Hidden from the optimiser: knowing the length's bound, it would inline the
    // copy below as `rep movsq`, far slower than the library's copy at these sizes.
    asm("" : "+r"(length));
    return std::u16string(buffer.data(), length);
}

void appendNumberToText(std::int32_t lngNumber, std::string& out) {
    std::array<char, kWordsBuffer> buffer;
    out.append(buffer.data(), writeWords(lngNumber, buffer.data()));
}

} // namespace tessel
