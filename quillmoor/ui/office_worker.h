#pragma once

#include "spreadsheet.h"
#include "workbook_source.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quillmoor {

// The office's slow work away from the window's thread, one job at a time:
// reaching the office (started as soon as the program starts, so it is
// usually ready before the user has typed the ad) and opening each workbook.
// Results come back on the window's thread; the window's event loop never
// waits for the office to start.
class OfficeWorker : public QObject {
    Q_OBJECT
public:
    explicit OfficeWorker(SpreadsheetEngine& engine, QObject* parent = nullptr);
    // Waits for the job under way.
    ~OfficeWorker() override;

    SpreadsheetEngine& engine() { return engine_; }

    // Reaches the office ahead of the first open; a failure is told at the open.
    void warmUp();
    // Opens `path` and its sheet; `done` runs on the window's thread.
    void open(std::string path, std::int16_t sheet, std::function<void(OpenedWorkbook)> done);
    // True while a job waits or runs (the office is starting or a workbook opening).
    bool busy() const;
    // True once the office has been reached (or could not be).
    bool officeSettled() const;
    // Waits until no job is left and runs the results not yet handed over, so
    // that nothing opened arrives after the window has closed.
    void finishAll();

private:
    void serve();
    void deliver();

    SpreadsheetEngine& engine_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    std::deque<std::function<void()>> results_;
    bool running_ = false;
    bool settled_ = false;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace quillmoor
