// How the window answers while the office starts and a workbook opens: the
// longest stall of its event loop from the moment it runs, through Start
// Placement and one posting against the local site (goal: at most 100 ms);
// and, with Start Placement pressed some seconds after launch, the time from
// the press to the worksheet ready (goal: at most 0.5 s). The real window,
// the real office (a throwaway profile) and the local site.
// Usage: bench_window_responsiveness HOME-PAGE WORKBOOK [PRESS-AFTER-SECONDS]
#include "frm_ad_placer.h"
#include "office_worker.h"
#include "uno_spreadsheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace quillmoor;

namespace {

constexpr int kTickMs = 5;
constexpr int kTimeoutMs = 180000;

// The longest gap between the ticks of a short timer: how long the event
// loop was held at its worst.
class StallMeter : public QObject {
public:
    StallMeter() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 gap = clock_.restart() - kTickMs;
            if (gap > longest_) {
                longest_ = gap;
                where_ = phase_;
            }
        });
    }
    void start() {
        clock_.start();
        timer_.start(kTickMs);
    }
    void phase(const char* name) { phase_ = name; }
    qint64 longest() const { return longest_; }
    const char* where() const { return where_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
    const char* phase_ = "start-up";
    const char* where_ = "";
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_window_responsiveness HOME-PAGE WORKBOOK "
                             "[PRESS-AFTER-SECONDS]\n");
        return 2;
    }
    const int pressAfter = argc > 3 ? std::atoi(argv[3]) : 0;

    UnoEngineOptions options;
    options.pipeName = "quillmoor-bench-" + std::to_string(getpid());
    options.profile = OfficeProfile::Throwaway;
    UnoSpreadsheetEngine engine(options);
    OfficeWorker office(engine);
    office.warmUp();

    PostingState state;
    QtMessageSink messages(true);
    frmAdPlacer window(state, office, messages, AdPlacerSettings{argv[1], "about:blank"});
    AdFile ad;
    ad.title = "Oak sofa";
    ad.body = "Solid oak sofa.";
    ad.price = "12.50";
    ad.location = "near the river";
    ad.category = "for sale / wanted";
    ad.subCategory = "furniture";
    window.fillAd(ad);
    LaunchOptions placement;
    placement.workbook = argv[2];
    placement.sheet = placement.cityColumn = "1";
    placement.startRow = "2"; // the sample's row 1 holds the headings
    placement.emailColumn = "2";
    window.fillWorkbookFields(placement);
    window.show();

    StallMeter meter;
    QElapsedTimer pressed;
    bool posting = false;
    window.afterPlacement = [&] {
        std::printf("Start Placement to the worksheet ready: %lld ms\n",
                    static_cast<long long>(pressed.elapsed()));
        if (!window.workbook().hasWorksheet()) {
            std::fprintf(stderr, "the workbook did not open\n");
            QApplication::exit(1);
            return;
        }
        meter.phase("posting");
        posting = true;
        QTimer::singleShot(0, &window, [&window] { window.startPosting(); });
    };
    window.afterCompletion = [&](PostingStep step) {
        if (posting && step == PostingStep::HomeAfterPosting)
            QApplication::exit(0);
    };
    QTimer::singleShot(pressAfter * 1000, &window, [&] {
        meter.phase("start placement");
        pressed.start();
        window.StartPlacement();
    });
    QTimer::singleShot(kTimeoutMs, [] {
        std::fprintf(stderr, "bench_window_responsiveness: the posting did not end in time\n");
        QApplication::exit(1);
    });
    meter.start();
    const int status = QApplication::exec();
    if (status == 0)
        std::printf("longest stall of the window's event loop: %lld ms (in %s; goal at most "
                    "100 ms)\n",
                    static_cast<long long>(meter.longest()), meter.where());
    window.close();
    return status;
}
