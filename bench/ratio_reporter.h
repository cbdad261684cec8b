#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Runs the registered benchmarks with the usual console output, then prints
// "ratio: A / B = x" for each pair so a goal can be read off one line.
struct RatioPair {
    std::string numerator;
    std::string denominator;
    std::string goal;
};

int runBenchmarksWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs);
