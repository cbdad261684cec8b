#pragma once

#include "flow_recorder.h"
#include "posting_row.h"

#include <QObject>
#include <QString>

#include <chrono>

class QLabel;
class QWidget;

namespace quillmoor {

class frmAdPlacer;

// A flow recorded while the user posts one row by hand in the pane: the bar
// above the pane that shows it, and at its end the flow file and the row's
// record, as any posting of the row would leave it.
class FlowRecording final : public QObject {
    Q_OBJECT
public:
    FlowRecording(frmAdPlacer& window, QString file, PostingRow row, QString homePage);
    ~FlowRecording() override;

    std::int16_t row() const { return row_.number; }
    const QString& file() const { return file_; }
    void pageCompleted();
    void userInput(const UserInput& input);

    // Writes the flow file and, when the site took the posting, records the
    // row as published. What it came to, for the user.
    struct Ended {
        bool written = false;
        bool published = false;
        std::string message;
    };
    Ended finish();

signals:
    void stopAsked();

private:
    void showProgress();

    frmAdPlacer& window_;
    QString file_;
    PostingRow row_;
    QString homePage_;
    FlowRecorder recorder_;
    std::chrono::system_clock::time_point started_;
    QWidget* bar_ = nullptr;
    QLabel* progress_ = nullptr;
};

} // namespace quillmoor
