// NumberToText agrees with ICU's en_IN spellout once ICU's text is put in this
// component's style.
#include "number_to_text.h"

#include <gtest/gtest.h>
#include <unicode/rbnf.h>

#include <memory>
#include <random>

namespace {

// Produces the expected text from ICU's own rules, independently of the code under test. The
// constructor throws if ICU cannot build the formatter, so a test cannot go on with an unusable
// one.
class IcuSpellout {
public:
    IcuSpellout() {
        UErrorCode status = U_ZERO_ERROR;
        format_ = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT,
                                                               icu::Locale("en_IN"), status);
        if (U_FAILURE(status))
            throw std::runtime_error(u_errorName(status));
    }

    // "twenty-one" -> "Twenty One ", "forty" -> "Fourty ", "zero" -> "".
    std::u16string inComponentStyle(std::int32_t number) const {
        icu::UnicodeString spelled;
        format_->format(number, spelled);
        const std::u16string text(spelled.getBuffer(), static_cast<std::size_t>(spelled.length()));
        std::u16string out;
        std::u16string word;
        // Ends the current word: adjusts its spelling, drops it if it is zero, and otherwise
        // appends it capitalised with a trailing space. Empty words are ignored, so adjacent
        // separators add nothing.
        auto flush = [&] {
            if (word.empty())
                return;
            if (word == u"forty")
                word = u"fourty";
            if (word != u"zero") {
                // Plain arithmetic is enough because the spelled words start with a lowercase
                // ASCII letter.
                word[0] = static_cast<char16_t>(word[0] - u'a' + u'A');
                out += word + u" ";
            }
            word.clear();
        };
        for (char16_t unit : text) {
            if (unit == u' ' || unit == u'-')
                flush();
            else
                word += unit;
        }
        // The last word has no separator after it, so it has to be flushed here.
        flush();
        return out;
    }

private:
    std::unique_ptr<icu::RuleBasedNumberFormat> format_;
};

// ASSERT_EQ leaves only this helper, so the calling loop carries on with the next number after a
// mismatch.
void expectAgreement(const IcuSpellout& icu, std::int32_t number) {
    ASSERT_EQ(tessel::NumberToText(number), icu.inComponentStyle(number)) << number;
}

TEST(NumberToTextOracle, EveryNumberBelowTwoLakh) {
    const IcuSpellout icu;
    for (std::int32_t n = -1000; n < 200000; ++n)
        expectAgreement(icu, n);
}

TEST(NumberToTextOracle, BoundariesAroundEveryPowerOfTen) {
    const IcuSpellout icu;
    // 64-bit because the products pass the int32_t range: 21 times 1,000,000,000 is
    // 21,000,000,000, and power itself reaches 10,000,000,000 before the loop ends.
    for (std::int64_t power = 1; power <= 1'000'000'000; power *= 10) {
        for (std::int64_t digit = 1; digit <= 21; ++digit) {
            for (std::int64_t delta : {-1, 0, 1}) {
                const std::int64_t value = digit * power + delta;
                // Also keeps the negation below in range, since the value is never negative here.
                // INT32_MIN cannot be reached this way and is listed separately.
                if (value > INT32_MAX)
                    continue;
                expectAgreement(icu, static_cast<std::int32_t>(value));
                expectAgreement(icu, static_cast<std::int32_t>(-value));
            }
        }
    }
    for (std::int32_t value :
         {INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1, 999999999, 1000000000, 1010101010,
          1999999999, 2000000000, 110000000, 100000000, 11000000})
        expectAgreement(icu, value);
}

TEST(NumberToTextOracle, RandomNumbersAcrossTheWholeRange) {
    const IcuSpellout icu;
    // The fixed seed repeats the same draws on a given standard library, so a failure can be
    // reproduced.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    // More than half of the full range has ten digits, so shorter positive numbers get a
    // distribution of their own.
    std::uniform_int_distribution<std::int32_t> nineDigits(0, 999999999);
    for (int i = 0; i < 150000; ++i) {
        expectAgreement(icu, any(random));
        expectAgreement(icu, nineDigits(random));
    }
}

} // namespace
