#include "number_to_text.h"

#include <array>
#include <string_view>

namespace tessel {
namespace {

using std::string_view_literals::operator""sv;

constexpr std::array<std::string_view, 10> kUnitWords = {
    ""sv,      "One "sv, "Two "sv,   "Three "sv, "Four "sv,
    "Five "sv, "Six "sv, "Seven "sv, "Eight "sv, "Nine "sv};
constexpr std::array<std::string_view, 10> kTeenWords = {
    ""sv,         "Eleven "sv,  "Twelve "sv,    "Thirteen "sv, "Fourteen "sv,
    "Fifteen "sv, "Sixteen "sv, "Seventeen "sv, "Eighteen "sv, "Nineteen "sv};
constexpr std::array<std::string_view, 10> kTensWords = {
    ""sv,       "Ten "sv,   "Twenty "sv,  "Thirty "sv, "Fourty "sv,
    "Fifty "sv, "Sixty "sv, "Seventy "sv, "Eighty "sv, "Ninety "sv};

enum class DigitRole { Teen, Tens, Hundreds };

struct Position {
    DigitRole role;
    std::string_view groupWord;
};

// Digit positions counted from the right, units first.
constexpr std::array<Position, 9> kPositions = {{
    {DigitRole::Teen, ""sv},
    {DigitRole::Tens, ""sv},
    {DigitRole::Hundreds, "Hundred "sv},
    {DigitRole::Teen, "Thousand "sv},
    {DigitRole::Tens, ""sv},
    {DigitRole::Teen, "Lakh "sv},
    {DigitRole::Tens, ""sv},
    {DigitRole::Teen, "Crore "sv},
    {DigitRole::Tens, ""sv},
}};

constexpr std::int64_t kCrore = 10'000'000;
constexpr std::int64_t kLimitOfPositionTable = 1'000'000'000;

// Words are found lowest digit first and each goes in front of the text so
// far, so they are collected backwards and written out reversed.
class WordStack {
public:
    void push(std::string_view word) { words_[count_++] = word; }

    template <typename String> void appendTo(String& out) const {
        for (std::size_t i = count_; i-- > 0;)
            out.append(words_[i].begin(), words_[i].end());
    }

private:
    std::array<std::string_view, 32> words_{};
    std::size_t count_ = 0;
};

// The position-table walk for 0 to 999,999,999.
void pushWithinPositionTable(std::int64_t number, WordStack& words) {
    std::size_t p = 0;
    while (number != 0 && p < kPositions.size()) {
        const auto digit = static_cast<std::size_t>(number % 10);
        number /= 10;
        const auto next = static_cast<std::size_t>(number % 10);
        const Position& position = kPositions[p];
        const bool hundreds = position.role == DigitRole::Hundreds;
        if (hundreds ? digit != 0 : (digit != 0 || next != 0)) {
            if (!position.groupWord.empty())
                words.push(position.groupWord);
        }
        if (digit != 0) {
            if (position.role == DigitRole::Tens) {
                words.push(kTensWords[digit]);
            } else if (position.role == DigitRole::Teen && next == 1) {
                words.push(kTeenWords[digit]);
                number /= 10;
                ++p;
            } else {
                words.push(kUnitWords[digit]);
            }
        }
        ++p;
    }
}

// Past the ninth digit the count of crores is itself spelled in words.
void pushWords(std::int64_t number, WordStack& words) {
    if (number >= kLimitOfPositionTable) {
        pushWithinPositionTable(number % kCrore, words);
        words.push("Crore "sv);
        pushWithinPositionTable(number / kCrore, words);
        return;
    }
    pushWithinPositionTable(number, words);
}

template <typename String> void appendWords(std::int32_t lngNumber, String& out) {
    WordStack words;
    std::int64_t magnitude = lngNumber;
    if (magnitude < 0)
        magnitude = -magnitude;
    pushWords(magnitude, words);
    if (lngNumber < 0)
        words.push("Minus "sv);
    words.appendTo(out);
}

} // namespace

std::u16string NumberToText(std::int32_t lngNumber) {
    std::u16string result;
    appendWords(lngNumber, result);
    return result;
}

void appendNumberToText(std::int32_t lngNumber, std::string& out) {
    appendWords(lngNumber, out);
}

} // namespace tessel
