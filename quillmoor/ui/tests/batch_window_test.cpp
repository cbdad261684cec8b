// A whole batch from the window, with the real office, the real pane and the
// local site: the rows panel, the record and the workbook agree; pause,
// resume, stop and retry the failed rows; the verification word's wait
// counts down; each posting's standing and the tasks the flow offers.
#include "batch_panel.h"
#include "frm_ad_placer.h"
#include "placement.h"
#include "screenshots.h"
#include "test_files.h"
#include "uno_spreadsheet.h"
#include "window_batch.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace quillmoor;
using namespace quillmoor::testing;
using uno::testing::runCommand;
using uno::testing::shellWord;
using uno::testing::TemporaryFolder;

namespace {

// The site leaves Dallas out: row 3's posting fails at its region page.
const char* const kRows = "[['City', 'E-mail', 'Status'],"
                          " ['Texas > Austin', 'ann@example.com'],"
                          " ['Texas > Dallas', 'bob@example.com'],"
                          " ['Ontario > Toronto', 'cy@example.com'],"
                          " ['California > San Diego', 'dee@example.com']]";

// Builds the workbook with openpyxl in a child Python. kRows is pasted into the script as a list,
// so it must stay valid Python. The headings land in sheet row 1 and the four ads in rows 2 to 5,
// the numbers the tests use.
void writeWorkbook(const std::string& path) {
    int status = 0;
    runCommand("/usr/bin/python3 -c " +
                   shellWord(std::string("import sys, openpyxl\n"
                                         "b = openpyxl.Workbook(); s = b.active\n"
                                         "for row in ") +
                             kRows + ": s.append(row)\nb.save(sys.argv[1])") +
                   " " + shellWord(path),
               status);
    QCOMPARE(status, 0);
}

// The status cells of rows 2 to 5 as the stored workbook has them.
QStringList statusCells(const std::string& path) {
    int status = 0;
    const std::string cells = runCommand(
        "/usr/bin/python3 -c " +
            shellWord("import sys, openpyxl\n"
                      "s = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print('|'.join(str(s.cell(r, 3).value or '') for r in range(2, 6)))") +
            " " + shellWord(path),
        status);
    // Empty parts are kept: four blank cells print as "|||" and come back as four empty strings,
    // so positions still match rows.
    return QString::fromStdString(cells).trimmed().split('|');
}

// One local site process. It is started with port 0 and announces its address in its first line of
// output, so start has to read that line before a window can be pointed at the origin.
struct Site {
    QProcess process;
    QString origin;

    void start(const QStringList& options) {
        process.start(LOCALSITE, QStringList{"--port", "0"} + options);
        QVERIFY(process.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        QVERIFY2(line.startsWith("listening on "), qPrintable(line));
        origin = line.mid(QString("listening on ").size());
    }
    // Waits for the process to end, since a QProcess destroyed while its program still runs kills
    // it.
    ~Site() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

} // namespace

class BatchWindowTest : public QObject {
    Q_OBJECT

    Site site;
    Site askingSite; // asks every posting for its verification word
    // Declared before the worker, which is built on this engine: members are destroyed in reverse
    // order, so the worker goes first.
    std::unique_ptr<UnoSpreadsheetEngine> office;
    std::unique_ptr<OfficeWorker> worker;
    PostingState state;
    // Unattended, so a message goes to standard error and opens no box that would hold up the run.
    QtMessageSink messages{true};
    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<frmAdPlacer> window;
    std::string workbook;

    // Gives each test its own folder, workbook, state and window, and returns with the workbook
    // placed and a batch ready. A QVERIFY that fails in here marks the test as failed but leaves
    // only this helper.
    void openWindow(const QString& origin) {
        folder = std::make_unique<TemporaryFolder>();
        workbook = *folder / "ads.xlsx";
        writeWorkbook(workbook);
        // The window works on this very object, so it is reset first; otherwise the step and row
        // of the previous test would carry over.
        state = PostingState();
        window = std::make_unique<frmAdPlacer>(
            state, *worker, messages, AdPlacerSettings{origin.toStdString(), "about:blank"});
        window->resize(1600, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->fillAd(oakSofaAd());
        LaunchOptions placement;
        placement.workbook = QString::fromStdString(workbook);
        // These fields match kRows: cities in column 1, e-mail addresses in column 2, and row 1
        // left out because it holds the headings.
        placement.sheet = placement.cityColumn = "1";
        placement.startRow = "2";
        placement.emailColumn = "2";
        window->fillWorkbookFields(placement);
        startPlacementAndWait(*window);
        QVERIFY(window->workbook().hasWorksheet());
        QVERIFY(window->batch() != nullptr);
    }

    WindowBatch& batch() { return *window->batch(); }
    // Index 0 is sheet row 2, so rows()[1] is row 3, the Dallas row that fails.
    const std::vector<BatchRow>& rows() { return batch().panel().model().batch().rows(); }
    QStringList statuses() {
        QStringList all;
        for (const BatchRow& row : rows())
            all << QString::fromStdString(batchRowStatus(row));
        return all;
    }
    // Each record line's row and outcome, in order.
    QStringList record() {
        QFile file(QString::fromStdString(workbook + ".quillmoor.jsonl"));
        QStringList lines;
        // A record that does not exist reads as no lines, which the rehearsal test relies on.
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            // The piece after the last newline parses to an empty object and is dropped. Entries
            // still at "publishing" are left out too, so what remains reads like "3 failed".
            if (!entry.isEmpty() && entry["outcome"].toString() != "publishing")
                lines << QString::number(entry["row"].toInt()) + " " + entry["outcome"].toString();
        }
        return lines;
    }
    // The appearance of the summary marks the end of a batch. The waiting macro keeps the event
    // loop turning, without which the batch in this thread's window could not move on.
    void waitForTheEnd() {
        QTRY_VERIFY_WITH_TIMEOUT(batch().summary() != nullptr, 120000);
        QVERIFY(!batch().running());
    }

private slots:
    void initTestCase() {
        site.start({"--omit-link", "Dallas"});
        askingSite.start({"--verification", "always"});
        UnoEngineOptions options;
        options.programDir = QUILL_OFFICE_PROGRAM_DIR;
        // The process id keeps two runs at the same time from meeting on one pipe.
        options.pipeName = "quillmoor-batch-window-test-" + std::to_string(getpid());
        options.profile = OfficeProfile::Throwaway;
        office = std::make_unique<UnoSpreadsheetEngine>(options);
        worker = std::make_unique<OfficeWorker>(*office);
    }

    // Runs after every test, also one that failed halfway, so a batch may still be under way here;
    // it is stopped before its window is destroyed.
    void cleanup() {
        if (window && batch().running())
            batch().stop();
        window.reset();
    }

    void cleanupTestCase() { worker.reset(); }

    void postsAllRowsPausesResumesAndRetriesTheFailedOne() {
        openWindow(site.origin);
        QCOMPARE(statuses(), (QStringList{"waiting", "waiting", "waiting", "waiting"}));
        // Paused once the first row has ended: the next does not start until resumed.
        bool pausedAfterFirst = false;
        // The flag lets only the first published row press pause. Without it row 4 would pause the
        // resumed batch again and the wait for its end would run out.
        window->ledger().listen([&](const RowOutcome& outcome, bool) {
            if (!pausedAfterFirst && outcome.result == RowResult::Published) {
                pausedAfterFirst = true;
                batch().pauseOrResume();
            }
        });
        QTest::mouseClick(window->findChild<QPushButton*>("cmdPostAll"), Qt::LeftButton);
        QVERIFY(batch().running());
        QTRY_VERIFY_WITH_TIMEOUT(pausedAfterFirst, 60000);
        // Leaves time for a row that starts in spite of the pause to show itself, before the other
        // three are checked to be waiting.
        QTest::qWait(1500);
        QCOMPARE(statuses().mid(1), (QStringList{"waiting", "waiting", "waiting"}));
        QVERIFY(window->windowTitle().contains(QString::fromUtf8("\u2014 1 of 4")));
        saveScreenshot(batch().dock(), "batch-rows-panel");
        batch().pauseOrResume();
        waitForTheEnd();
        saveScreenshot(*batch().summary(), "batch-summary");

        const QStringList shown = statuses();
        QVERIFY2(shown[0].startsWith("published ") && shown[2].startsWith("published ") &&
                     shown[3].startsWith("published "),
                 qPrintable(shown.join('\n')));
        QVERIFY2(shown[1].startsWith("failed: region page: no http(s) link with the text "
                                     "\"Dallas\""),
                 qPrintable(shown[1]));
        // The record counts in sheet rows, so the failure at index 1 of the panel is "3 failed"
        // here.
        QCOMPARE(record(), (QStringList{"2 published", "3 failed", "4 published", "5 published"}));
        // A failed row leaves a picture and the markup on disk, and the row holds the paths to
        // both.
        QVERIFY(QFile::exists(QString::fromStdString(rows()[1].picture)));
        QVERIFY(QFile::exists(QString::fromStdString(rows()[1].markup)));
        QVERIFY(batch().panel().model().batch().progressText().starts_with(
            "4 of 4 \u2014 3 published, 1 failed \u00b7 "));
        QVERIFY(batch().summary()->text().contains("done: 3 published, 1 failed, 0 skipped"));
        // The progress count is in the title only while a batch runs.
        QVERIFY(!window->windowTitle().contains("of 4"));

        // Exactly the failed row is posted again (and fails again: Dallas is still left out).
        batch().summary()->close();
        batch().retryFailed();
        waitForTheEnd();
        // The first batch left four entries, so mid(4) is exactly what the retry added: row 3 and
        // no other.
        QCOMPARE(record().mid(4), QStringList{"3 failed"});
        QVERIFY(statuses()[0].startsWith("published "));
    }

    void stopEndsTheBatchAndTheRecordAndWorkbookAgreeWithThePanel() {
        openWindow(site.origin);
        batch().postAll();
        // Index 2 is sheet row 4. Stopping while it is being posted catches the batch with rows 2
        // and 3 ended, row 4 under way and row 5 not yet begun.
        QTRY_VERIFY_WITH_TIMEOUT(statuses()[2].startsWith("posting"), 60000);
        batch().stop();
        waitForTheEnd();
        const QStringList shown = statuses();
        // The row under way ends as failed with the stop as its reason, while the row not begun
        // keeps waiting.
        QVERIFY2(shown[0].startsWith("published ") && shown[1].startsWith("failed: ") &&
                     shown[2] == "failed: the batch was stopped" && shown[3] == "waiting",
                 qPrintable(shown.join('\n')));
        // Row 5 never started, so it has no line.
        QCOMPARE(record(), (QStringList{"2 published", "3 failed", "4 failed"}));
        window->close(); // no batch runs: nothing to ask, the workbook is saved
        const QStringList cells = statusCells(workbook);
        // The count is checked first, because the cells are then read by index.
        QCOMPARE(cells.size(), 4);
        QVERIFY2(cells[0].startsWith("published ") && cells[1].startsWith("failed: region page") &&
                     cells[2] == "failed: the batch was stopped" && cells[3].isEmpty(),
                 qPrintable(cells.join('\n')));
    }

    // The pages are really walked, so Dallas fails here as well; the other rows stop before the
    // action that would publish them.
    void rehearseAllRowsShowsEachRowsPagesAndRecordsNothing() {
        openWindow(site.origin);
        batch().rehearseAll();
        waitForTheEnd();
        const QStringList shown = statuses();
        QVERIFY2(shown[0].startsWith(QString::fromUtf8("rehearsed: row 2: region page \u2713")) &&
                     shown[0].endsWith("stopped before \"finishForm\""),
                 qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith("failed: row 3: ") &&
                     shown[1].contains(QString::fromUtf8("region page \u2717")),
                 qPrintable(shown[1]));
        QVERIFY(batch().summary()->text().contains("done: 3 rehearsed, 1 failed"));
        QVERIFY(record().isEmpty());
        window->close();
        // Read after the window has closed and saved, so a status written by the rehearsal would
        // be in the file by now.
        QCOMPARE(statusCells(workbook), (QStringList{"", "", "", ""}));
    }

    // Writes a record by hand, has the batch read it, and compares each row's standing; then looks
    // at the menu under two flows.
    void eachPostingShowsWhereItStandsAndTheTasksFollowTheFlow() {
        openWindow(site.origin);
        // Row 2 went out three days ago with other values; row 3's posting is gone.
        QFile file(QString::fromStdString(workbook + ".quillmoor.jsonl"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::string book = "\"" + workbook + "\""; // a temporary folder's path: no escapes
        for (const char* line :
             {R"({"row":2,"region":"Texas","city":"Austin","email":"ann@example.com",)"
              R"("outcome":"published","address":"http://site/d/7000000001.html",)"
              R"("ended":"2027-01-01T10:00:00Z","digest":"old"})",
              R"({"row":3,"region":"Texas","city":"Dallas","email":"bob@example.com",)"
              R"("outcome":"published","address":"http://site/d/7000000002.html",)"
              R"("ended":"2027-01-01T10:00:00Z","digest":"old"})",
              R"({"row":3,"region":"Texas","city":"Dallas","email":"bob@example.com",)"
              R"("outcome":"deleted","address":"http://site/d/7000000002.html",)"
              R"("ended":"2027-01-02T10:00:00Z","task":"delete"})"}) {
            std::string entry = line;
            // Position 1 is just behind the opening brace, so {"row":2,... becomes
            // {"workbook":"<path>","row":2,... with the path of this test's own workbook.
            entry.insert(1, R"("workbook":)" + book + ",");
            file.write(QByteArray::fromStdString(entry + "\n"));
        }
        // Closed before the batch is filled, so that the entries are on disk when they are read.
        file.close();
        batch().fill(2);
        const auto standing = [this](std::size_t at) {
            return QString::fromStdString(standingText(rows()[at].standing));
        };
        // The number of days grows with the clock, so only the text behind it is compared.
        QVERIFY2(standing(0).endsWith(QString::fromUtf8(" days old \u00b7 renewal due \u00b7 "
                                                        "changed")),
                 qPrintable(standing(0)));
        // Row 3 has two entries, published and then deleted; the later one decides.
        QCOMPARE(standing(1), QString("deleted"));
        // Row 4 has no entry, so it has no standing to show.
        QCOMPARE(standing(2), QString());

        // The classic flow has no tasks: the menu does not offer them; today's has all three.
        auto* menu = window->findChild<QMenu*>("batchMenu");
        QVERIFY(menu != nullptr);
        const auto offered = [menu] {
            // Emitting the signal by hand lets the menu bring its actions up to date without being
            // opened, so this has to come before they are read.
            Q_EMIT menu->aboutToShow();
            QStringList enabled;
            for (QAction* action : menu->actions())
                if (action->text().endsWith(" Rows") && !action->text().contains("All") &&
                    !action->text().contains("Failed"))
                    enabled << action->text() + (action->isEnabled() ? "" : " (off)");
            return enabled;
        };
        QCOMPARE(offered(), (QStringList{"Re&new Due Rows (off)", "&Update Changed Rows (off)",
                                         "&Delete Marked Rows (off)"}));
        // The same menu is asked again after the choice, so the difference comes from the flow
        // alone.
        QVERIFY(window->flowChoice().choose("today"));
        QCOMPARE(offered(),
                 (QStringList{"Re&new Due Rows", "&Update Changed Rows", "&Delete Marked Rows"}));
    }

    // Uses the site that asks for the word at every posting, so the first row is certain to stop
    // and wait for the user.
    void theVerificationWordsWaitCountsDown() {
        openWindow(askingSite.origin);
        batch().postAll();
        QTRY_VERIFY_WITH_TIMEOUT(statuses()[0].startsWith("waiting for you: the verification "
                                                          "word, "),
                                 60000);
        const QString first = statuses()[0];
        QVERIFY2(first.endsWith(" left"), qPrintable(first));
        // The status carries the time left, so any change of the text within five seconds shows
        // the countdown moving.
        QTRY_VERIFY_WITH_TIMEOUT(statuses()[0] != first, 5000); // it counts
        QCOMPARE(window->tabs().currentIndex(), 0);             // the pane in front
        // Closing asks first; "No" keeps the window and the batch.
        QString asked;
        // The answer is queued before close() is called, because close() does not return while its
        // question is open. The timer fires in the box's own event loop, notes the text and
        // presses No.
        QTimer::singleShot(300, [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        // close() returns false when the window refuses to close, which is what No must lead to.
        QVERIFY(!window->close());
        QCOMPARE(asked, QString("A batch is running. Stop it and close the window?"));
        QVERIFY(batch().running());
        // Nobody enters the word, so the batch is stopped here and does not sit out its wait.
        batch().stop();
        waitForTheEnd();
    }
};

// The attribute must be set before the QApplication is constructed to take effect.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BatchWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "batch_window_test.moc"
