#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace quillmoor {

// SIGTERM, SIGINT and SIGHUP reach the program as an ordinary event, so it
// ends as if the user had closed the window: the workbook saved, the posting
// under way recorded, the office ended. A second signal ends it at once (the
// office watcher then ends the office).
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(std::function<void(int signal)> quit, QObject* parent = nullptr);
    // Takes the signals. The browser engine sets them back to their defaults
    // when it starts: call this again once it has.
    void install();

private:
    std::function<void(int)> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace quillmoor
