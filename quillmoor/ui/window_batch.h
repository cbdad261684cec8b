#pragma once

#include "auto_pilot.h"
#include "batch_panel.h"

#include <QDockWidget>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

class QAction;
class QSystemTrayIcon;

namespace quillmoor {

class PanelRoom;
class frmAdPlacer;

// The batch as a desktop user runs it from the window: the rows panel (a
// dock), the Batch menu, and the same unattended batch as --auto behind
// them. It hears the engine's pages, the ledger's outcomes and the pilot's
// rows, keeps the panel and the window's title up to date, calls the user
// when a page waits for him, and sums the batch up at its end.
class WindowBatch final : public QObject {
    Q_OBJECT
public:
    explicit WindowBatch(frmAdPlacer& window);

    QDockWidget& dock() { return *dock_; }
    BatchPanel& panel() { return *panel_; }
    // Shows or hides the rows panel, with the window's room for it (F9, Show the Rows).
    void toggleRows();
    // The rows of the placed workbook from its first row, with what the record says of them.
    void fill(std::int16_t firstRow);

    void postAll();
    void rehearseAll();
    // A rehearsal of every row from `firstRow` on (a flow just recorded).
    void rehearseFrom(std::int16_t firstRow);
    void retryFailed();
    // The tasks that keep the postings out alive.
    void renewDue();
    void updateChanged();
    void deleteMarked();
    void recordFlow();
    void pauseOrResume();
    void stop();
    bool running() const { return pilot_ != nullptr && pilot_->running(); }

    // From the engine: a page of a posting began; a page was left to the user.
    void pageReached(std::int16_t row, const std::string& page);
    void leftToUser(std::int16_t row);
    // The summary of the last batch, while it is shown.
    QMessageBox* summary() const { return summary_; }

private:
    void start(BatchSettings settings);
    void runTask(FlowTask task);
    void rowChanged(std::optional<std::size_t> position);
    void tellCountdown();
    void callTheUser(std::int16_t row);
    void finished(const BatchSummary& summary);
    void showRunning();

    frmAdPlacer& window_;
    QDockWidget* dock_ = nullptr;
    PanelRoom* room_ = nullptr;
    BatchPanel* panel_ = nullptr;
    AutoPilot* pilot_ = nullptr;
    std::int16_t firstRow_ = 1;
    std::optional<std::int16_t> waitingRow_;
    QTimer countdown_;
    QString title_;
    QPointer<QMessageBox> summary_;
    QSystemTrayIcon* tray_ = nullptr;
    QAction* pauseAction_ = nullptr;
    std::vector<std::pair<QAction*, FlowTask>> taskActions_;
};

} // namespace quillmoor
