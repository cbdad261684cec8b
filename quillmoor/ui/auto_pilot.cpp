#include "auto_pilot.h"

#include "frm_ad_placer.h"
#include "page_evidence.h"
#include "web_browser_pane.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace quillmoor {
namespace {

constexpr std::chrono::milliseconds kEvidenceLimit{5000};

// A page's name as part of a file name: what is not a letter or a digit is a
// hyphen, so that a name with a slash names no folder.
QString fileNamePart(const std::string& page) {
    QString part = QString::fromStdString(page);
    for (QChar& c : part)
        if (!c.isLetterOrNumber() && c != '_')
            c = '-';
    return part;
}

void say(const std::string& line) {
    std::printf("quillmoor: %s\n", line.c_str());
    // Output to a pipe or file is buffered in blocks, so without the flush a reader would see the
    // progress lines late.
    std::fflush(stdout);
}

} // namespace

AutoPilot::AutoPilot(frmAdPlacer& window, BatchSettings settings, Unattended unattended)
    : QObject(&window), window_(window), settings_(std::move(settings)),
      unattended_(std::move(unattended)),
      runner_(*this, *this, window.workbook(), window.ledger()) {
    window_.setBatchRunner(&runner_);
}

AutoPilot::AutoPilot(frmAdPlacer& window) : AutoPilot(window, {}, {}) {}

AutoPilot::~AutoPilot() {
    window_.setBatchRunner(nullptr);
}

BatchSettings AutoPilot::withUserLimit(BatchSettings settings) const {
    // A batch gives the user's verification word five deadlines' time.
    settings.userLimit = 5 * window_.stepTimeout();
    return settings;
}

void AutoPilot::begin() {
    runner_.start(withUserLimit(settings_));
}

void AutoPilot::run(BatchSettings settings, std::int16_t firstRow) {
    if (runner_.running())
        return;
    settings_ = std::move(settings);
    unattended_.exitWhenDone = false;
    windowRun_ = true;
    window_.enterBatch();
    runner_.start(withUserLimit(settings_), firstRow);
}

PostingEngine& AutoPilot::engine() {
    return window_.engine();
}

void AutoPilot::post(PostingRow row, PostingMode mode) {
    window_.postRow(std::move(row), mode);
}

void AutoPilot::postTask(PostingRow row, FlowTask task, const std::string& address,
                         PostingMode mode) {
    window_.postTask(std::move(row), task, address, mode);
}

void AutoPilot::leave(const std::string& reason) {
    window_.leavePosting(reason);
}

QString AutoPilot::evidenceFolder() const {
    if (!unattended_.evidenceDir.isEmpty())
        return unattended_.evidenceDir;
    const QFileInfo workbook(QString::fromStdString(window_.workbook().workbookPath()));
    const QFileInfo record(QString::fromStdString(
        window_.ledger().recordPathFor(workbook.absoluteFilePath().toStdString())));
    return record.absolutePath() + "/" + workbook.fileName() +
           (settings_.rehearse ? ".quillmoor-rehearsal" : ".quillmoor-evidence");
}

void AutoPilot::keepEvidence(std::int16_t row, const std::string& page, bool failure,
                             std::function<void()> done) {
    const QString folder = evidenceFolder();
    const QString name = QString("row-%1-%2").arg(row, 5, 10, QChar('0')).arg(fileNamePart(page));
    const QString base = QDir(folder).filePath(name);
    QPointer<AutoPilot> self(this);
    // A rehearsal keeps every page it reached; a failure's evidence says where it went.
    auto kept = [self, base, failure, row, done = std::move(done)](const QStringList& problems) {
        if (!self)
            return;
        for (const QString& problem : problems)
            say("evidence: " + problem.toStdString());
        if (failure && problems.isEmpty()) {
            say("evidence: " + base.toStdString() + ".png and .html");
            if (self->listener_.evidenceSaved)
                self->listener_.evidenceSaved(row, base + ".png", base + ".html");
        }
        if (done)
            done();
    };
    if (!QDir().mkpath(folder)) {
        kept({"cannot make the folder " + folder});
        return;
    }
    browser::savePageEvidence(window_.browserPane(), base + ".png", base + ".html", kEvidenceLimit,
                              kept);
}

void AutoPilot::tell(const std::string& line) {
    say(line);
}

void AutoPilot::rowStarted(std::int16_t row) {
    if (listener_.rowStarted)
        listener_.rowStarted(row);
}

void AutoPilot::rehearsed(std::int16_t row, const std::string& line, bool reachedTheEnd) {
    if (listener_.rehearsed)
        listener_.rehearsed(row, line, reachedTheEnd);
}

void AutoPilot::waiting(const std::string& activity) {
    window_.showActivity(activity);
    if (listener_.waiting)
        listener_.waiting(activity);
}

void AutoPilot::ended(const BatchEnd& end) {
    if (!unattended_.exitWhenDone) {
        if (std::exchange(windowRun_, false))
            window_.leaveBatch();
        if (listener_.finished) {
            const bool placed = window_.workbook().hasWorksheet();
            listener_.finished(
                {.line = end.line,
                 .exitCode = end.exitCode,
                 .took = end.took,
                 .record = placed ? QString::fromStdString(window_.ledger().recordPathFor(
                                        window_.workbook().workbookPath()))
                                  : QString(),
                 .evidence = placed ? evidenceFolder() : QString()});
        }
        return;
    }
    // The window's close stores the workbook, which may fail too: the exit says so.
    QTimer::singleShot(0, this, [this] {
        window_.close();
        QApplication::exit(runner_.exitCode());
    });
}

std::chrono::steady_clock::time_point AutoPilot::now() const {
    return std::chrono::steady_clock::now();
}

void AutoPilot::callLater(std::chrono::milliseconds delay, std::function<void()> call) {
    QTimer::singleShot(delay, this, std::move(call));
}

} // namespace quillmoor
