/*
 * Runs a batch of workbook rows from the window: builds the rows dock and the Batch menu, and
 * turns each command into BatchSettings that start() hands to one AutoPilot. What comes back from
 * the pilot, the ledger and the engine goes into the panel's BatchRows, and rowChanged() then
 * refreshes the view, the progress and the window's title. start() fills the rows before it runs
 * the pilot, so that these events meet the batch they belong to. firstRow_ carries the starting
 * row from fill() or rehearseFrom() to the next batch, and waitingRow_ names the row whose page
 * waits for the user.
 */
#include "window_batch.h"

#include "ad_columns.h"
#include "frm_ad_placer.h"
#include "panel_room.h"
#include "posting_standing.h"
#include "step_watchdog.h"
#include "web_browser_pane.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>

namespace quillmoor {
namespace {

// The sheet's own title wins. With no Title column (0), or a cell that is empty or cannot be had,
// the row shows the title typed in the window.
std::string rowTitle(frmAdPlacer& window, std::int16_t row) {
    WorkbookSource& workbook = window.workbook();
    if (const std::int16_t column = workbook.adColumns().of(AdField::Title); column != 0)
        if (auto cell = workbook.adCell(row, column); cell && !cell->empty())
            return *cell;
    return window.text(TextControl::Title);
}

} // namespace

WindowBatch::WindowBatch(frmAdPlacer& window) : QObject(&window), window_(window) {
    // showRunning() builds every title from this copy, so the counts of one update don't pile up
    // on the next.
    title_ = window_.windowTitle();
    panel_ = new BatchPanel;
    dock_ = new QDockWidget("Rows", &window_);
    dock_->setObjectName("rowsDock");
    dock_->setWidget(panel_);
    window_.addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
    room_ = new PanelRoom(window_, *dock_);

    connect(panel_, &BatchPanel::postAllClicked, this, &WindowBatch::postAll);
    connect(panel_, &BatchPanel::rehearseAllClicked, this, &WindowBatch::rehearseAll);
    connect(panel_, &BatchPanel::pauseClicked, this, &WindowBatch::pauseOrResume);
    connect(panel_, &BatchPanel::stopClicked, this, &WindowBatch::stop);
    connect(panel_, &BatchPanel::retryClicked, this, &WindowBatch::retryFailed);

    QMenu* menu = window_.menuBar()->addMenu("&Batch");
    menu->setObjectName("batchMenu");
    // `task` stays Post for the entries that are offered whatever the flow; another value puts the
    // action into taskActions_ below.
    const struct {
        const char* caption;
        QKeySequence keys;
        void (WindowBatch::*run)();
        FlowTask task = FlowTask::Post;
    } entries[] = {
        {"Post &All Rows", QKeySequence(Qt::Key_F6), &WindowBatch::postAll},
        {"&Rehearse All Rows", QKeySequence(Qt::SHIFT | Qt::Key_F6), &WindowBatch::rehearseAll},
        {"&Pause or Resume", QKeySequence(Qt::Key_F7), &WindowBatch::pauseOrResume},
        {"&Stop", QKeySequence(Qt::Key_F8), &WindowBatch::stop},
        {"Retry &Failed Rows", QKeySequence(Qt::CTRL | Qt::Key_F6), &WindowBatch::retryFailed},
        {"Re&new Due Rows", QKeySequence(), &WindowBatch::renewDue, FlowTask::Renew},
        {"&Update Changed Rows", QKeySequence(), &WindowBatch::updateChanged, FlowTask::Edit},
        {"&Delete Marked Rows", QKeySequence(), &WindowBatch::deleteMarked, FlowTask::Delete},
        {"Record &Flow...", QKeySequence(Qt::CTRL | Qt::Key_R), &WindowBatch::recordFlow},
    };
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(entry.caption);
        action->setShortcut(entry.keys);
        connect(action, &QAction::triggered, this, entry.run);
        // Kept because showRunning() switches its caption between Pause and Resume.
        if (entry.run == &WindowBatch::pauseOrResume)
            pauseAction_ = action;
        if (entry.task != FlowTask::Post)
            taskActions_.push_back({action, entry.task});
    }
    // A task the chosen flow has no pages for is not offered.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Asked at each opening of the menu, as another flow may have been chosen since the last
        // one.
        for (const auto& [action, task] : taskActions_)
            action->setEnabled(!window_.flowChoice().chosen().flow.tasked(task).empty());
    });
    // The dock's own toggle would show the panel in the tabs' room.
    QAction* show = new QAction("Show the &Rows", this);
    show->setObjectName("showRowsAction");
    show->setCheckable(true);
    show->setShortcut(QKeySequence(Qt::Key_F9));
    // The signal also comes when the dock is merely covered by another tab or its window is
    // minimised, so the check mark follows isHidden() and not the signal's own value.
    connect(dock_, &QDockWidget::visibilityChanged, show,
            [this, show] { show->setChecked(!dock_->isHidden()); });
    // triggered() comes from the user only; the setChecked() above doesn't emit it, so the check
    // mark and the toggle can't set each other off.
    connect(show, &QAction::triggered, room_, &PanelRoom::toggle);
    menu->addSeparator();
    menu->addAction(show);

    // An outcome ends the wait for the user on its row, except Publishing, which leaves the
    // countdown going. An empty waitingRow_ equals no row number, so it needs no check of its own.
    window_.ledger().listen([this](const RowOutcome& outcome, bool) {
        if (waitingRow_ == outcome.row && outcome.result != RowResult::Publishing)
            waitingRow_.reset();
        rowChanged(panel_->model().batch().ended(outcome, BatchRows::Clock::now()));
    });
    countdown_.setInterval(1000);
    connect(&countdown_, &QTimer::timeout, this, &WindowBatch::tellCountdown);
}

void WindowBatch::fill(std::int16_t firstRow) {
    firstRow_ = firstRow;
    WorkbookSource& workbook = window_.workbook();
    std::vector<BatchRow> rows;
    // Up to the first row without a city, as the batch goes: one read of each row's cells.
    for (std::int16_t row = firstRow;; row = nextCount(row)) {
        // A row that gives no cells ends the list just as an empty city does.
        const auto cells = workbook.peekRow(row);
        if (!cells || cells->cityCell.empty())
            break;
        rows.push_back({.row = row, .place = cells->cityCell, .title = rowTitle(window_, row)});
        // 32767 is the last row a std::int16_t can number, so the loop ends here before it steps
        // past it.
        if (row == INT16_MAX)
            break;
    }
    // The new rows go in first, since the record and then the standings are laid over them; the
    // model reloads only after all three.
    BatchRows& batch = panel_->model().batch();
    batch.reset(std::move(rows), BatchRows::Clock::now());
    const std::string& path = workbook.workbookPath();
    const PublishedRows record = window_.ledger().publishedRows(path);
    batch.showRecorded(record, path);
    // A posted row is read in full once more: its digest and Delete cell tell the tasks' due.
    const auto now = std::chrono::system_clock::now();
    // Rows that were never posted, or that can't be read now, get no standing.
    for (const BatchRow& each : batch.rows())
        if (const PostedRow* posted = record.posted(path, each.row))
            if (const auto read = window_.engine().readRow(each.row))
                batch.showStanding(each.row,
                                   standingOf(posted, *read, window_.engine(), workbook, now));
    panel_->model().reload();
    panel_->setPlaced(true);
    panel_->showProgress();
    room_->open();
}

void WindowBatch::toggleRows() {
    room_->toggle();
}

void WindowBatch::postAll() {
    // What the record lists as out is not posted again.
    start({.onFailure = panel_->onFailure(),
           .resume = true,
           .pause = panel_->pauseBetweenPostings()});
}

// A failed row never holds up a rehearsal: it goes on to the next row whatever the panel's failure
// choice says, and the panel's pause isn't passed on.
void WindowBatch::rehearseAll() {
    start({.onFailure = OnFailure::NextRow, .rehearse = true});
}

void WindowBatch::rehearseFrom(std::int16_t firstRow) {
    // Stays the first row of later batches too, until fill() or another call here sets a new one.
    firstRow_ = firstRow;
    rehearseAll();
}

void WindowBatch::retryFailed() {
    start({.onFailure = panel_->onFailure(),
           .resume = true,
           .retryFailed = true,
           .pause = panel_->pauseBetweenPostings()});
}

void WindowBatch::renewDue() {
    runTask(FlowTask::Renew);
}

void WindowBatch::updateChanged() {
    runTask(FlowTask::Edit);
}

void WindowBatch::deleteMarked() {
    runTask(FlowTask::Delete);
}

void WindowBatch::runTask(FlowTask task) {
    start(
        {.onFailure = panel_->onFailure(), .task = task, .pause = panel_->pauseBetweenPostings()});
}

// All commands that run rows end up here. It does nothing while a batch runs or when the workbook
// has no worksheet to offer.
void WindowBatch::start(BatchSettings settings) {
    if (running())
        return;
    if (!window_.workbook().requireWorksheet())
        return;
    // Made at the first batch and used again for later ones, so its listener is set only once.
    if (pilot_ == nullptr) {
        pilot_ = new AutoPilot(window_);
        pilot_->setListener(
            {.rowStarted =
                 [this](std::int16_t row) { rowChanged(panel_->model().batch().started(row)); },
             .evidenceSaved =
                 [this](std::int16_t row, const QString& picture, const QString& markup) {
                     rowChanged(panel_->model().batch().evidenceSaved(row, picture.toStdString(),
                                                                      markup.toStdString()));
                 },
             .rehearsed =
                 [this](std::int16_t row, const std::string& line, bool reachedTheEnd) {
                     rowChanged(panel_->model().batch().rehearsed(row, line, reachedTheEnd,
                                                                  BatchRows::Clock::now()));
                 },
             .waiting = [this](const std::string&) { showRunning(); },
             .finished = [this](const BatchSummary& summary) { finished(summary); }});
    }
    // Read again for every batch, so cells edited since the last one count, and the rows are in
    // place before the pilot reports its first.
    fill(firstRow_);
    // The last batch's summary goes: it would tell of another batch.
    if (summary_)
        std::exchange(summary_, nullptr)->close();
    pilot_->run(std::move(settings), firstRow_);
    showRunning();
}

void WindowBatch::recordFlow() {
    window_.recordFlowAsked();
}

void WindowBatch::pauseOrResume() {
    if (!running())
        return;
    // running() above has made sure that pilot_ exists.
    if (pilot_->paused())
        pilot_->resume();
    else
        pilot_->pause();
    showRunning();
}

void WindowBatch::stop() {
    if (running())
        pilot_->stopBatch();
}

// Pages reached outside a batch are ignored. A further page on the waiting row means that the user
// has answered, so its countdown ends.
void WindowBatch::pageReached(std::int16_t row, const std::string& page) {
    if (!running())
        return;
    if (waitingRow_ == row)
        waitingRow_.reset();
    rowChanged(panel_->model().batch().reached(row, page));
}

void WindowBatch::leftToUser(std::int16_t row) {
    if (!running())
        return;
    waitingRow_ = row;
    // Told at once, as the timer's first tick comes only a second later.
    tellCountdown();
    countdown_.start();
    callTheUser(row);
}

void WindowBatch::tellCountdown() {
    // The timer stops itself here: whoever clears waitingRow_ needn't touch it, and the next tick
    // finds nothing to tell.
    if (!waitingRow_ || !running()) {
        countdown_.stop();
        return;
    }
    // Without a limit from the watchdog the row says only what it waits for, with no time.
    const auto left = window_.watchdog().left();
    const std::string text =
        left ? "the verification word, " +
                   durationText(std::chrono::duration_cast<std::chrono::milliseconds>(*left)) +
                   " left"
             : "the verification word";
    rowChanged(panel_->model().batch().leftToUser(*waitingRow_, text));
}

void WindowBatch::callTheUser(std::int16_t row) {
    // The pane to the front and the window asking for attention: the site waits for him.
    window_.selectTab(0);
    window_.raise();
    window_.activateWindow();
    window_.browserPane().giveFocus();
    QApplication::alert(&window_);
    // Where the desktop has no tray, raising the window and the alert have to do.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // One icon serves all later calls.
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(window_.windowIcon(), this);
        tray_->show();
    }
    tray_->showMessage("quillmoor",
                       QString("Row %1 waits for the site's verification word.").arg(row));
}

// With no position nothing is scrolled to, but the progress and the title are still brought up to
// date.
void WindowBatch::rowChanged(std::optional<std::size_t> position) {
    panel_->model().rowChanged(position);
    if (position)
        panel_->view().scrollTo(panel_->model().index(static_cast<int>(*position), 0));
    showRunning();
}

void WindowBatch::showRunning() {
    const bool runs = running();
    // `runs` comes first because pilot_ is null until the first batch starts.
    panel_->setRunning(runs, runs && pilot_->paused());
    panel_->showProgress();
    if (pauseAction_ != nullptr)
        pauseAction_->setText(runs && pilot_->paused() ? "&Resume" : "&Pause");
    const BatchRows::Progress progress = panel_->model().batch().progress();
    // With 3 of 12 rows done the title ends in "3 of 12"; once nothing runs the plain title
    // returns.
    window_.setWindowTitle(runs ? title_ + " \u2014 " + QString::number(progress.done) + " of " +
                                      QString::number(progress.total)
                                : title_);
}

void WindowBatch::finished(const BatchSummary& summary) {
    waitingRow_.reset();
    countdown_.stop();
    showRunning();
    // Not modal: the window stays live behind it, and a test can read it.
    auto* box =
        new QMessageBox(QMessageBox::Information, "The batch has ended",
                        QString::fromStdString(summary.line + " in " + durationText(summary.took)) +
                            "\n\nRecord: " + summary.record + "\nEvidence: " + summary.evidence,
                        QMessageBox::Close, &window_);
    box->setObjectName("batchSummary");
    // The box deletes itself when closed, and summary_, a QPointer, then turns null, so start()
    // never closes a box that is gone.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* record = box->addButton("Open the &Record", QMessageBox::ActionRole);
    QPushButton* evidence = box->addButton("Open the &Evidence Folder", QMessageBox::ActionRole);
    // A button is offered only if its file or folder exists as the batch ends.
    record->setEnabled(QFileInfo::exists(summary.record));
    evidence->setEnabled(QFileInfo::exists(summary.evidence));
    // The path is copied into the handler, since a click comes after this call, when `summary` may
    // no longer exist.
    connect(record, &QPushButton::clicked, this,
            [path = summary.record] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    connect(evidence, &QPushButton::clicked, this,
            [path = summary.evidence] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    box->setModal(false);
    summary_ = box;
    box->show();
}

} // namespace quillmoor
