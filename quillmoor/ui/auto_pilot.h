#pragma once

#include "posting_state.h"

#include <QObject>

#include <cstdint>

namespace quillmoor {

class frmAdPlacer;

// Unattended posting: once the placement has started and the home page is
// up, start each posting by itself, row after row, and stop at the first row
// without a city. Reports each posting on standard output.
class AutoPilot : public QObject {
    Q_OBJECT
public:
    AutoPilot(frmAdPlacer& window, PostingState& state, bool exitWhenDone);

    // Call after Start Placement has been pressed.
    void begin();

private:
    void afterCompletion(PostingStep stepRun);
    void startNextOrFinish();
    void finish(int exitCode);

    frmAdPlacer& window_;
    PostingState& state_;
    bool exitWhenDone_;
    bool placed_ = false;
    bool homeLoaded_ = false;
    bool posting_ = false;
    int posted_ = 0;
};

} // namespace quillmoor
