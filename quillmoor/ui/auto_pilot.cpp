#include "auto_pilot.h"

#include "frm_ad_placer.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace quillmoor {
namespace {

void say(const std::string& line) {
    std::printf("quillmoor: %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

AutoPilot::AutoPilot(frmAdPlacer& window, PostingState& state, bool exitWhenDone)
    : QObject(&window), window_(window), state_(state), exitWhenDone_(exitWhenDone) {
    window_.afterCompletion = [this](PostingStep stepRun) { afterCompletion(stepRun); };
}

void AutoPilot::begin() {
    if (!window_.workbook().hasWorksheet()) {
        say("nothing posted: the workbook is not open");
        finish(1);
        return;
    }
    placed_ = true;
    if (homeLoaded_)
        startNextOrFinish();
}

void AutoPilot::afterCompletion(PostingStep stepRun) {
    if (stepRun == PostingStep::HomePage) {
        homeLoaded_ = true;
        if (placed_ && !posting_)
            startNextOrFinish();
    } else if (stepRun == PostingStep::HomeAfterPosting && posting_) {
        posting_ = false;
        ++posted_;
        say("posted row " + std::to_string(state_.intCurrentRow - 1) + ": " + state_.strRegion +
            " > " + state_.strCity + " as " + state_.strFromEMail);
        startNextOrFinish();
    }
}

void AutoPilot::startNextOrFinish() {
    // After the engine's handler has returned, as a key press would come.
    QTimer::singleShot(0, this, [this] {
        if (window_.workbook().rowHasCity(state_.intCurrentRow)) {
            posting_ = true;
            say("posting row " + std::to_string(state_.intCurrentRow));
            window_.engine().startPosting();
            return;
        }
        say("done: " + std::to_string(posted_) + " posted, stopped at row " +
            std::to_string(state_.intCurrentRow) + " (no city)");
        finish(0);
    });
}

void AutoPilot::finish(int exitCode) {
    if (!exitWhenDone_)
        return;
    QTimer::singleShot(0, this, [this, exitCode] {
        window_.close();
        QApplication::exit(exitCode);
    });
}

} // namespace quillmoor
