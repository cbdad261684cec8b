/*
 * Shows a batch's rows in a table with a progress bar, buttons and two settings, and turns presses
 * into signals; the batch itself is started, paused and stopped by whoever listens. The model is a
 * member that the view reads, so the table follows when the model is told of a change, while the
 * bar and its line are brought up to date by showProgress(). Which buttons are on follows from
 * placed_ and the two flags last given to setRunning(). The settings are not stored here but read
 * from their widgets when asked for.
 */
#include "batch_panel.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>
#include <QVBoxLayout>

namespace quillmoor {
namespace {

// The parent owns the button; the object name is what findChild() and style sheets reach it by.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    return made;
}

void openFile(const std::string& path) {
    // openPicture() hands over a failed row's path untested, so a row without a picture is caught
    // here.
    if (!path.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace

BatchPanel::BatchPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("batchPanel");
    view_ = new QTableView(this);
    view_->setObjectName("batchRows");
    // A view does not take over its model, so a member of the panel can serve it.
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->verticalHeader()->hide();
    view_->setWordWrap(false);
    // The status takes what room is left; its whole text is its tooltip.
    for (const int column :
         {BatchRowsModel::RowNumber, BatchRowsModel::Place, BatchRowsModel::Title,
          BatchRowsModel::Standing, BatchRowsModel::Evidence})
        view_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    view_->horizontalHeader()->setSectionResizeMode(BatchRowsModel::Status, QHeaderView::Stretch);
    connect(view_, &QTableView::doubleClicked, this, &BatchPanel::openPicture);
    connect(view_, &QWidget::customContextMenuRequested, this, &BatchPanel::offerRowMenu);

    bar_ = new QProgressBar(this);
    bar_->setObjectName("batchProgress");
    bar_->setTextVisible(false);
    progress_ = new QLabel(this);
    progress_->setObjectName("batchProgressText");

    postAll_ = button("Post &All Rows", "cmdPostAll", this);
    rehearseAll_ = button("Rehearse All Rows", "cmdRehearseAll", this);
    pause_ = button("&Pause", "cmdPauseBatch", this);
    stop_ = button("S&top", "cmdStopBatch", this);
    retry_ = button("Retry &Failed Rows", "cmdRetryFailed", this);
    connect(postAll_, &QPushButton::clicked, this, &BatchPanel::postAllClicked);
    connect(rehearseAll_, &QPushButton::clicked, this, &BatchPanel::rehearseAllClicked);
    connect(pause_, &QPushButton::clicked, this, &BatchPanel::pauseClicked);
    connect(stop_, &QPushButton::clicked, this, &BatchPanel::stopClicked);
    connect(retry_, &QPushButton::clicked, this, &BatchPanel::retryClicked);

    pauseSeconds_ = new QSpinBox(this);
    pauseSeconds_->setObjectName("batchPauseSeconds");
    // From no pause at all up to 86400 s, which is 24 hours.
    pauseSeconds_->setRange(0, 86400);
    pauseSeconds_->setSuffix(" s");
    onFailure_ = new QComboBox(this);
    onFailure_->setObjectName("batchOnFailure");
    // The order counts: onFailure() reads index 1 as Stop.
    onFailure_->addItems({"go on with the next row", "end the batch"});

    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {postAll_, rehearseAll_, pause_, stop_, retry_})
        buttons->addWidget(each);
    auto* settings = new QFormLayout;
    settings->addRow("Between postings:", pauseSeconds_);
    settings->addRow("After a failed row:", onFailure_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(settings);
    layout->addWidget(bar_);
    layout->addWidget(progress_);
    layout->addWidget(view_, 1);
    // Comes after the buttons are made, since it touches all five; placed_ is still false, so they
    // start switched off.
    setRunning(false, false);
    showProgress();
}

void BatchPanel::showProgress() {
    const BatchRows::Progress progress = model_.batch().progress();
    // QProgressBar takes a range of 0 to 0 as a busy sign, so an empty batch gets 0 to 1 instead.
    // With 5 of 12 rows done the range is 0 to 12 and the value 5.
    bar_->setRange(0, std::max(progress.total, 1));
    bar_->setValue(progress.done);
    progress_->setText(QString::fromStdString(model_.batch().progressText()));
}

void BatchPanel::setPlaced(bool placed) {
    placed_ = placed;
    // The buttons go to their idle state here, Pause and Stop off, whatever setRunning() was told
    // before.
    setRunning(false, false);
}

void BatchPanel::setRunning(bool running, bool paused) {
    postAll_->setEnabled(placed_ && !running);
    rehearseAll_->setEnabled(placed_ && !running);
    retry_->setEnabled(placed_ && !running);
    pause_->setEnabled(running);
    stop_->setEnabled(running);
    // The caption names what the next press asks for. Both captions send the same pauseClicked(),
    // so the receiver tells pause from resume by its own state.
    pause_->setText(paused ? "&Resume" : "&Pause");
}

std::chrono::seconds BatchPanel::pauseBetweenPostings() const {
    return std::chrono::seconds(pauseSeconds_->value());
}

OnFailure BatchPanel::onFailure() const {
    // An index other than 1, the -1 of no selection included, means going on.
    return onFailure_->currentIndex() == 1 ? OnFailure::Stop : OnFailure::NextRow;
}

void BatchPanel::openPicture(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // No sorting proxy stands between view and model, so a table row is also the index into
    // rows().
    const BatchRow& row = model_.batch().rows()[static_cast<std::size_t>(index.row())];
    if (row.state == BatchRowState::Failed)
        openFile(row.picture);
}

void BatchPanel::offerRowMenu(const QPoint& point) {
    const QModelIndex index = view_->indexAt(point);
    if (!index.isValid())
        return;
    // A copy, not a reference: menu.exec() runs an event loop, in which a running batch can change
    // the rows before the user has chosen.
    const BatchRow row = model_.batch().rows()[static_cast<std::size_t>(index.row())];
    QMenu menu(this);
    QAction* picture = menu.addAction("Open the Saved Picture");
    QAction* page = menu.addAction("Open the Saved Page");
    QAction* address = menu.addAction("Open the Address");
    picture->setEnabled(!row.picture.empty());
    page->setEnabled(!row.markup.empty());
    address->setEnabled(!row.address.empty());
    // indexAt() and the point are in the viewport's coordinates, hence the mapping from there. A
    // dismissed menu gives null, which matches none of the three actions.
    const QAction* chosen = menu.exec(view_->viewport()->mapToGlobal(point));
    if (chosen == picture)
        openFile(row.picture);
    else if (chosen == page)
        openFile(row.markup);
    else if (chosen == address)
        QDesktopServices::openUrl(QUrl(QString::fromStdString(row.address)));
}

} // namespace quillmoor
