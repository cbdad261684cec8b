#pragma once

#include "posting_engine.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quillmoor {

// The one deadline of the posting sequence. Rearmed after every event the
// engine handles, it runs while the engine waits for a page (or, in a batch,
// for the user's verification word) and tells the engine once when the wait
// has lasted too long.
class StepWatchdog : public QObject {
    Q_OBJECT
public:
    // Without `userLimit` a page left to the user waits as long as he takes.
    StepWatchdog(PostingEngine& engine, std::chrono::seconds pageLimit,
                 std::optional<std::chrono::seconds> userLimit, QObject* parent);

    void rearm();
    void setUserLimit(std::optional<std::chrono::seconds> userLimit) { userLimit_ = userLimit; }
    // How long the wait armed has left; nothing when none is armed.
    std::optional<std::chrono::milliseconds> left() const;
    // The engine was built anew (for another flow): it is the one watched now.
    void watch(PostingEngine& engine);

private:
    PostingEngine* engine_;
    std::chrono::seconds pageLimit_;
    std::optional<std::chrono::seconds> userLimit_;
    std::chrono::seconds armedFor_{0};
    QTimer timer_;
};

} // namespace quillmoor
