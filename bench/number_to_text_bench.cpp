// NumberToText against ICU's en_IN spellout on the same random numbers.
#include "number_to_text.h"
#include "ratio_reporter.h"

#include <unicode/rbnf.h>

#include <random>
#include <vector>

namespace {

const std::vector<std::int32_t>& randomNumbers() {
    static const std::vector<std::int32_t> numbers = [] {
        // The fixed seed gives both benchmarks, and each run built with the same standard library,
        // the same 4096 numbers, negatives included.
        std::mt19937 random(42);
        std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
        std::vector<std::int32_t> out(4096);
        for (auto& n : out)
            n = any(random);
        return out;
    }();
    return numbers;
}

void BM_NumberToText(benchmark::State& state) {
    const auto& numbers = randomNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        // 4096 is a power of two, so the mask wraps the index without a division: i = 4097 reads
        // entry 1 again.
        benchmark::DoNotOptimize(tessel::NumberToText(numbers[i++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberToText);

void BM_IcuSpellout(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    // The formatter is built before the timed loop, so its set-up cost stays out of the figure.
    icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, icu::Locale("en_IN"), status);
    if (U_FAILURE(status)) {
        state.SkipWithError(u_errorName(status));
        return;
    }
    const auto& numbers = randomNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        icu::UnicodeString text;
        format.format(numbers[i++ & 4095], text);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IcuSpellout);

} // namespace

int main(int argc, char** argv) {
    // The ratio is the second name's time over the first's: 100 ns against 2000 ns prints 20.00.
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_NumberToText", "BM_IcuSpellout", "goal: at least 20"}});
}
