/*
 * Runs the benchmarks through a console reporter that also keeps iteration times by name, then
 * looks up both names of a pair and prints the quotient.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as the mean are skipped; with repetitions, the last one's time stays.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                nanosPerItem[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> nanosPerItem;
};

} // namespace

int runBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& pair : pairs) {
        const auto a = reporter.nanosPerItem.find(pair.numerator);
        const auto b = reporter.nanosPerItem.find(pair.denominator);
        // A name left out by --benchmark_filter has no entry, so its pair is skipped.
        if (a == reporter.nanosPerItem.end() || b == reporter.nanosPerItem.end())
            continue;
        std::printf("ratio: %s / %s = %.2f  (%s)\n", pair.denominator.c_str(),
                    pair.numerator.c_str(), b->second / a->second, pair.goal.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
