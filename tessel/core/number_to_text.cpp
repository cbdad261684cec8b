#include "number_to_text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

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

// How many values each group can hold for a 32-bit magnitude.
constexpr std::array<std::size_t, 4> kGroupCounts = {215, 100, 100, 1000};

std::array<std::uint32_t, 4> indianGroups(std::uint32_t magnitude) {
    return {magnitude / 10'000'000, magnitude / 100'000 % 100, magnitude / 1'000 % 100,
            magnitude % 1'000};
}

// Below a hundred: a tens digit of 1 takes the teen word (Ten to Nineteen),
// else the tens word and the unit word.
std::string belowHundred(int number) {
    if (number / 10 == 1)
        return std::string(kTeenWords[number % 10]);
    return std::string(kTensWords[number / 10]) + std::string(kUnitWords[number % 10]);
}

std::string spellBelowThousand(int number) {
    std::string words;
    if (number >= 100)
        words = std::string(kUnitWords[number / 100]) + "Hundred ";
    return words + belowHundred(number % 100);
}

// A group's words with its group word after them, in a fixed-size slot so a
// call copies whole slots with no length-dependent loop.
template <typename Char> struct Slot {
    static constexpr std::size_t kCapacity = 40; // the longest group text has 28 characters
    std::array<Char, kCapacity> text{};
    std::uint8_t length = 0;

    void assign(std::string_view ascii) {
        std::copy(ascii.begin(), ascii.end(), text.begin());
        length = static_cast<std::uint8_t>(ascii.size());
    }
};

// Every text this member writes, built once per character type.
template <typename Char> struct WordTable {
    std::array<std::vector<Slot<Char>>, kGroupWords.size()> groups;
    Slot<Char> minus;

    WordTable() {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            groups[g].resize(kGroupCounts[g]);
            for (std::size_t n = 1; n < kGroupCounts[g]; ++n)
                groups[g][n].assign(spellBelowThousand(static_cast<int>(n)) +
                                    std::string(kGroupWords[g]));
        }
        minus.assign("Minus ");
    }
};

template <typename Char> const WordTable<Char>& wordTable() {
    static const auto* table = new WordTable<Char>(); // never freed: shared by every call
    return *table;
}

// Room for "Minus " and four groups, each copied as a whole slot.
constexpr std::size_t kWordsBuffer = 5 * Slot<char>::kCapacity;

// Writes the words into `buffer` and returns their length.
template <typename Char> std::size_t writeWords(std::int32_t lngNumber, Char* buffer) {
    const WordTable<Char>& words = wordTable<Char>();
    std::size_t length = 0;
    auto put = [&](const Slot<Char>& slot) {
        std::copy(slot.text.begin(), slot.text.end(), buffer + length);
        length += slot.length;
    };
    if (lngNumber < 0)
        put(words.minus);
    // The magnitude of INT32_MIN still fits 32 unsigned bits.
    const std::uint32_t magnitude = lngNumber < 0 ? 0u - static_cast<std::uint32_t>(lngNumber)
                                                  : static_cast<std::uint32_t>(lngNumber);
    const auto groups = indianGroups(magnitude);
    for (std::size_t g = 0; g < groups.size(); ++g)
        put(words.groups[g][groups[g]]);
    return length;
}

} // namespace

std::u16string NumberToText(std::int32_t lngNumber) {
    std::array<char16_t, kWordsBuffer> buffer;
    return std::u16string(buffer.data(), writeWords(lngNumber, buffer.data()));
}

void appendNumberToText(std::int32_t lngNumber, std::string& out) {
    std::array<char, kWordsBuffer> buffer;
    out.append(buffer.data(), writeWords(lngNumber, buffer.data()));
}

} // namespace tessel
