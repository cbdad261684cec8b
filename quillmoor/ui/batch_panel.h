#pragma once

#include "batch_rows_model.h"
#include "launch_options.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QWidget>

#include <chrono>

namespace quillmoor {

// The rows panel: every row of the batch with its status, the progress, and
// the batch's own controls (post all, rehearse all, pause, stop, retry the
// failed rows, the pause between postings, what a failed row does).
class BatchPanel final : public QWidget {
    Q_OBJECT
public:
    explicit BatchPanel(QWidget* parent = nullptr);

    BatchRowsModel& model() { return model_; }
    QTableView& view() { return *view_; }
    // The progress bar and line from the rows as they stand.
    void showProgress();
    // While a batch runs the buttons that start one are off, pause and stop on.
    void setRunning(bool running, bool paused);
    // Without a placed workbook there is no batch to start.
    void setPlaced(bool placed);
    std::chrono::seconds pauseBetweenPostings() const;
    OnFailure onFailure() const;

Q_SIGNALS:
    void postAllClicked();
    void rehearseAllClicked();
    void pauseClicked();
    void stopClicked();
    void retryClicked();

private:
    void openPicture(const QModelIndex& index);
    void offerRowMenu(const QPoint& point);

    BatchRowsModel model_;
    QTableView* view_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* postAll_ = nullptr;
    QPushButton* rehearseAll_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* retry_ = nullptr;
    QSpinBox* pauseSeconds_ = nullptr;
    QComboBox* onFailure_ = nullptr;
    bool placed_ = false;
};

} // namespace quillmoor
