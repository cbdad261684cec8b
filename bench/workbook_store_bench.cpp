// What storing the workbook after every posted row costs: Workbook::save()
// through the real engine (a whole copy written beside the file in its own
// format, synced and renamed over it), on small workbooks of a batch's size.
// Before each save two cells of the next row are marked, as a posting does.
//
// Usage: bench_workbook_store [--saves N] WORKBOOK...
// Prints a line per workbook, and "store-median-ms NAME X" for scripts.
#include "uno_spreadsheet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace quillmoor;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kRed = 255;
constexpr std::int32_t kBlue = 0xFF0000;
constexpr int kWarmUp = 3;

struct Figures {
    double median = 0;
    double mean = 0;
    double low = 0;
    double high = 0;
};

Figures figuresOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    Figures figures;
    figures.median = values[values.size() / 2];
    for (const double value : values)
        figures.mean += value;
    figures.mean /= static_cast<double>(values.size());
    figures.low = values.front();
    figures.high = values.back();
    return figures;
}

// Times `saves` saves of the workbook at `path`, each after marking one more row.
std::vector<double> timeSaves(SpreadsheetApplication& office, const std::string& path, int saves) {
    const auto book = office.open(path);
    const auto sheet = book->worksheet(1);
    std::vector<double> times;
    for (int save = 0; save < kWarmUp + saves; ++save) {
        const auto row = static_cast<std::int16_t>(1 + save % 60);
        sheet->setCellBold(row, 1);
        sheet->setCellColour(row, 1, kBlue);
        sheet->setCellBold(row, 2);
        sheet->setCellColour(row, 2, kRed);
        const auto start = Clock::now();
        book->save();
        if (save >= kWarmUp)
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    int saves = 30;
    std::vector<std::string> workbooks;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--saves" && at + 1 < argc)
            saves = std::max(1, std::atoi(argv[++at]));
        else
            workbooks.push_back(std::filesystem::absolute(argument).string());
    }
    if (workbooks.empty()) {
        std::fprintf(stderr, "usage: bench_workbook_store [--saves N] WORKBOOK...\n");
        return 2;
    }
    UnoEngineOptions options;
    options.pipeName = "quillmoor-bench-" + std::to_string(getpid());
    options.profile = OfficeProfile::Throwaway;
    UnoSpreadsheetEngine engine(options);
    try {
        const auto office = engine.start();
        for (const std::string& path : workbooks) {
            const auto size = std::filesystem::file_size(path);
            const Figures figures = figuresOf(timeSaves(*office, path, saves));
            const std::string name = std::filesystem::path(path).filename().string();
            std::printf("store %s (%.1f KB): median %.2f ms, mean %.2f ms, %.2f-%.2f ms over %d "
                        "saves\n",
                        name.c_str(), static_cast<double>(size) / 1024, figures.median,
                        figures.mean, figures.low, figures.high, saves);
            std::printf("store-median-ms %s %.2f\n", name.c_str(), figures.median);
        }
    } catch (const automation::AutomationError& error) {
        std::fprintf(stderr, "bench_workbook_store: error %d: %s\n", error.number(),
                     error.description().c_str());
        return 1;
    }
    return 0;
}
