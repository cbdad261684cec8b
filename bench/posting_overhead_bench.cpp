// What the browser pane and the engine add to a posting on a real page: per
// step, the snapshot, the engine's decision and the action batch, beside the
// time the page itself took to load (from the previous step letting go of the
// page to this page's completion, so that the two add up to the posting's
// wall time). Runs postings against the local site through the real pane, the
// workbook and the window's controls in memory. Goal: the overhead at most 5%
// of the load time.
// Usage: bench_posting_overhead HOME-PAGE [POSTINGS]   (POSTINGS 6 unless given)
#include "posting_rig.h"
#include "quillmoor_web_page.h"
#include "web_browser_pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace quillmoor;
using namespace quillmoor::testing;
using browser::QuillmoorWebPage;
using browser::WebBrowserPane;

constexpr int kTimeoutMs = 180000;

const char* const kRows[][2] = {{"Texas > Austin", "austin.seller@example.com"},
                                {"Ontario > Toronto", "toronto.seller@example.com"},
                                {"California > San Diego", "sandiego.seller@example.com"}};

struct StepTimes {
    double loadMs = 0;
    double snapshotMs = 0;
    double decideMs = 0;
    double batchMs = 0;
    double overheadMs() const { return snapshotMs + decideMs + batchMs; }
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Measured {
    int posting; // the posting under way, from 1; 0 before the first
    PostingStep step;
    StepTimes times;
};

class OverheadRun {
public:
    OverheadRun(const std::string& home, int postings) : rig_(pane_, home), postings_(postings) {
        for (int row = 1; row <= postings; ++row) {
            const auto& [city, email] = kRows[static_cast<std::size_t>(row - 1) % std::size(kRows)];
            rig_.sheet().cells[{row, 1}] = city;
            rig_.sheet().cells[{row, 2}] = email;
        }
        pane_.resize(1000, 700);
        pane_.show();

        QuillmoorWebPage* page = pane_.page();
        // The pane heard the same signal first and has asked for its snapshot.
        QObject::connect(page, &QuillmoorWebPage::documentCompleted, [this] {
            batchPending_ = false;
            current_ = StepTimes{};
            current_.loadMs = released_.isValid() ? ms(released_) : 0;
            clock_.start();
        });
        QObject::connect(&pane_, &WebBrowserPane::actionsApplied, [this](int, int) {
            if (batchPending_) {
                batchPending_ = false;
                steps_.back().times.batchMs = ms(clock_);
                released_.start();
            }
        });
        pane_.setCompletionHandler([this] { runStep(); });
    }

    void start() {
        rig_.posting.onWindowLoad();
        rig_.startPlacement();
    }

    void report() const {
        std::map<PostingStep, std::vector<StepTimes>> byStep;
        double load = 0, overhead = 0;
        int counted = 0;
        for (const auto& [posting, step, times] : steps_) {
            // Posting 0 is the home page's first load; posting 1 warms Chromium
            // and the site up.
            if (posting < 2)
                continue;
            byStep[step].push_back(times);
            load += times.loadMs;
            overhead += times.overheadMs();
            ++counted;
        }
        std::printf("%-5s %10s %12s %10s %10s %10s\n", "step", "load ms", "snapshot ms",
                    "decide ms", "batch ms", "ratio");
        for (const auto& [step, times] : byStep) {
            auto column = [&times](double StepTimes::*field) {
                std::vector<double> values;
                for (const StepTimes& t : times)
                    values.push_back(t.*field);
                return median(values);
            };
            const double stepLoad = column(&StepTimes::loadMs);
            const double stepOverhead = column(&StepTimes::snapshotMs) +
                                        column(&StepTimes::decideMs) + column(&StepTimes::batchMs);
            std::printf("%-5d %10.2f %12.2f %10.3f %10.2f %9.1f%%\n", static_cast<int>(step),
                        stepLoad, column(&StepTimes::snapshotMs), column(&StepTimes::decideMs),
                        column(&StepTimes::batchMs),
                        stepLoad > 0 ? 100 * stepOverhead / stepLoad : 0.0);
        }
        std::printf("postings measured: %d (after one warm-up), completions: %d\n", postings_ - 1,
                    counted);
        std::printf("per posting: %.2f ms overhead, %.2f ms page loads, %.2f ms in all\n",
                    overhead / (postings_ - 1), load / (postings_ - 1),
                    (overhead + load) / (postings_ - 1));
        std::printf("overhead / page load time: %.2f%% (goal at most 5%%)\n",
                    load > 0 ? 100 * overhead / load : 0.0);
    }

private:
    static double ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

    void runStep() {
        const PostingStep stepRun = rig_.state.intStep;
        current_.snapshotMs = ms(clock_);
        clock_.start();
        rig_.posting.onDocumentComplete();
        current_.decideMs = ms(clock_);
        clock_.start();
        // What the step set and clicked reaches the page as one batch once this
        // returns; a step that only navigates sends none.
        batchPending_ = true;
        released_.start();
        steps_.push_back({started_, stepRun, current_});
        if (stepRun == PostingStep::HomePage || stepRun == PostingStep::HomeAfterPosting)
            QTimer::singleShot(0, [this] { nextPosting(); });
    }

    void nextPosting() {
        if (started_ == postings_) {
            QApplication::exit(0);
            return;
        }
        ++started_;
        rig_.posting.startPosting();
    }

    WebBrowserPane pane_;
    PostingRig rig_;
    int postings_;
    int started_ = 0;
    QElapsedTimer released_;
    QElapsedTimer clock_;
    StepTimes current_;
    bool batchPending_ = false;
    std::vector<Measured> steps_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_posting_overhead HOME-PAGE [POSTINGS]\n");
        return 2;
    }
    const int postings = argc > 2 ? std::max(2, std::atoi(argv[2])) : 6;
    OverheadRun run(argv[1], postings);
    QTimer::singleShot(kTimeoutMs, [] {
        std::fprintf(stderr, "bench_posting_overhead: the postings did not finish in time\n");
        QApplication::exit(1);
    });
    run.start();
    const int status = QApplication::exec();
    if (status == 0)
        run.report();
    return status;
}
