/*
 * Turns one row posted by hand into a flow file. The constructor gives the recorder the row's
 * values and picture names and makes room above the pane for a bar with the counts; the window
 * then passes on completed pages and the user's input. finish() writes the flow and, when the
 * recorder has an outcome, records the row as published. The bar stays until this object is
 * deleted, which also gives the pane its full height back.
 */
#include "flow_recording.h"

#include "flow_writer.h"
#include "frm_ad_placer.h"
#include "web_browser_pane.h"
#include "window_fonts.h"

#include "text/json_text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

#include <filesystem>

namespace quillmoor {
namespace {

// The bar above the pane takes this much of its height while it records.
constexpr int kBarHeight = 30;
// The same rectangle that frmAdPlacer::buildBrowserTab() gives the pane. The destructor puts the
// pane back to it, so the two have to change together.
const QRect kPane(2, 9, 998, 676);

RowLayout layoutOf(WorkbookSource& workbook) {
    return {.headings = workbook.headings(),
            .adColumns = workbook.adColumns(),
            .cityColumn = workbook.cityColumn(),
            .mailColumn = workbook.mailColumn()};
}

// Folders are dropped and the order is kept: /ads/chair.jpg becomes chair.jpg.
std::vector<std::string> fileNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(std::filesystem::path(path).filename().string());
    return names;
}

} // namespace

// Members are initialised in the order of their declaration, row_ before recorder_. The recorder's
// arguments therefore read row_, since `row` has been moved from by then.
FlowRecording::FlowRecording(frmAdPlacer& window, QString file, PostingRow row, QString homePage)
    : QObject(&window), window_(window), file_(std::move(file)), row_(std::move(row)),
      homePage_(std::move(homePage)),
      recorder_(row_.number, rowValues(row_, layoutOf(window.workbook())),
                fileNames(row_.ad.pictures)),
      started_(std::chrono::system_clock::now()) {
    QWidget& pane = window_.browserPane();
    // A child of the pane's parent, not of the pane, so that both are placed in the coordinates of
    // kPane.
    bar_ = new QWidget(pane.parentWidget());
    bar_->setObjectName("recordingBar");
    bar_->setAutoFillBackground(true);
    // The selector names the bar, which keeps the colour off the label and the button inside it.
    bar_->setStyleSheet("QWidget#recordingBar { background: rgb(255, 236, 179); }");
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(8, 2, 4, 2);
    progress_ = new QLabel(bar_);
    progress_->setObjectName("recordingProgress");
    progress_->setFont(windowFont("Tahoma", 9.75, true));
    layout->addWidget(progress_, 1);
    auto* stop = new QPushButton("Stop Recording", bar_);
    stop->setObjectName("cmdStopRecording");
    layout->addWidget(stop);
    // The press is passed on as a signal and ends nothing here; calling finish() and deleting this
    // object are left to the receiver.
    connect(stop, &QPushButton::clicked, this, &FlowRecording::stopAsked);
    bar_->setGeometry(kPane.x(), kPane.y(), kPane.width(), kBarHeight);
    // The top moves from 9 to 39 and the height shrinks from 676 to 646, so the lower edge stays
    // where it was.
    pane.setGeometry(kPane.adjusted(0, kBarHeight, 0, 0));
    bar_->show();
    bar_->raise();
    showProgress();
}

FlowRecording::~FlowRecording() {
    window_.browserPane().setGeometry(kPane);
    // The bar belongs to the tab, not to this object, and would stay there without this; its label
    // and button go with it.
    delete bar_;
}

void FlowRecording::showProgress() {
    progress_->setText(QString("Recording row %1: %2 pages, %3 actions")
                           .arg(row_.number)
                           .arg(recorder_.pages())
                           .arg(recorder_.actions()));
}

// The window calls this for a completed top page and leaves out the frames within one.
void FlowRecording::pageCompleted() {
    WebBrowserPane& pane = window_.browserPane();
    recorder_.pageLoaded(pane.address(), *pane.document());
    showProgress();
}

void FlowRecording::userInput(const UserInput& input) {
    recorder_.userInput(input);
    // The counts are read back from the recorder, since it decides what an input adds to them.
    showProgress();
}

FlowRecording::Ended FlowRecording::finish() {
    Ended ended;
    WorkbookSource& workbook = window_.workbook();
    const QFileInfo info(file_);
    // The flow is named after the file without its folder and last suffix: /ads/my.site.yaml gives
    // my.site.
    const Flow flow =
        recorder_.flow(info.completeBaseName().toStdString(), homePage_.toStdString());
    const std::string when = text::utcTimestamp(started_);
    const std::string text = writeFlow(
        flow,
        {"Recorded by quillmoor " + when + " from " + homePage_.toStdString() + ", posting row " +
             std::to_string(row_.number) + " of " + workbook.workbookPath() + " by hand.",
         "The values row " + std::to_string(row_.number) +
             " holds are its placeholders; each note below tells of one that is not.",
         "Rehearse it before a batch: quillmoor --flow " + file_.toStdString() +
             " ... --auto --rehearse"});
    // QSaveFile writes beside the target and replaces it in commit(), so an earlier flow of that
    // name survives a failed write.
    QSaveFile out(file_);
    // Each part runs if the one before it worked; a short write counts as a failure and is not
    // committed.
    ended.written = out.open(QIODevice::WriteOnly) &&
                    out.write(text.data(), static_cast<qint64>(text.size())) ==
                        static_cast<qint64>(text.size()) &&
                    out.commit();
    ended.message = ended.written ? "The flow is written to " + file_.toStdString() + " (" +
                                        std::to_string(recorder_.pages()) + " pages, " +
                                        std::to_string(recorder_.actions()) + " actions)."
                                  : "Error! The flow cannot be written to " + file_.toStdString() +
                                        ": " + out.errorString().toStdString();
    // The posting made while recording is a real one: on record, as any.
    if (const auto outcome = recorder_.outcome()) {
        // Done even when the flow file could not be written, as the posting stands on the site
        // either way.
        workbook.markPosted(row_.number);
        // Filed under the workbook path that offerToContinue() looks up later. The time runs from
        // the start of the recording, and the page is the flow's last one, or empty if it has
        // none.
        window_.ledger().rowEnded({.result = RowResult::Published,
                                   .workbook = workbook.workbookPath(),
                                   .row = row_.number,
                                   .region = row_.region,
                                   .city = row_.city,
                                   .email = row_.email,
                                   .step = PostingStep::HomePage,
                                   .page = flow.pages.empty() ? "" : flow.pages.back().name,
                                   .address = outcome->posting,
                                   .started = started_,
                                   .ended = std::chrono::system_clock::now()});
        ended.published = true;
        ended.message += " Row " + std::to_string(row_.number) + " is recorded as published at " +
                         outcome->posting + ".";
    }
    return ended;
}

} // namespace quillmoor
