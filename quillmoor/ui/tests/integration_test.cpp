// The window with the real browser pane against the local site: completions
// of frames reach the engine, and F5 both holds the step and reloads the page.
#include "fakes.h"
#include "frm_ad_placer.h"
#include "web_browser_pane.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

using namespace quillmoor;
using namespace quillmoor::testing;

class IntegrationTest : public QObject {
    Q_OBJECT

    QProcess site;
    QString origin;
    PostingState state;
    FakeEngine spreadsheets;
    OfficeWorker office{spreadsheets};
    QtMessageSink messages{true};
    std::unique_ptr<frmAdPlacer> window;
    std::vector<PostingStep> stepsRun;

    void openWindow() {
        state = PostingState();
        stepsRun.clear();
        window = std::make_unique<frmAdPlacer>(
            state, office, messages,
            AdPlacerSettings{origin.toStdString(), "qrc:/quillmoor/about.html"});
        window->afterCompletion = [this](PostingStep step) { stepsRun.push_back(step); };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!stepsRun.empty(), 20000); // the home page
    }

private slots:
    void initTestCase() {
        site.start(LOCALSITE, {"--port", "0", "--frames"});
        QVERIFY(site.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(site.readLine()).trimmed();
        QVERIFY2(line.startsWith("listening on "), qPrintable(line));
        origin = line.mid(QString("listening on ").size());
    }

    void cleanupTestCase() {
        window.reset();
        site.terminate();
        site.waitForFinished(5000);
    }

    void everyFrameDocumentCountsAsACompletion() {
        openWindow();
        QCOMPARE(stepsRun, std::vector<PostingStep>{PostingStep::HomePage});
        // Past the last step nothing is done, so only the count moves.
        const auto past = [](int n) {
            return PostingStep(static_cast<int>(PostingStep::HomeAfterPosting) + n);
        };
        state.intStep = past(1);
        window->browserPane().navigate((origin + "texas/austin").toStdString());
        // Two frames and the page itself.
        QTRY_COMPARE_WITH_TIMEOUT(stepsRun.size(), std::size_t{4}, 20000);
        QTest::qWait(500);
        QCOMPARE(stepsRun,
                 (std::vector<PostingStep>{PostingStep::HomePage, past(1), past(2), past(3)}));
        QCOMPARE(state.intStep, past(4));
    }

    void f5HoldsTheStepAndReloadsThePage() {
        openWindow();
        QCOMPARE(state.intStep, PostingStep::RegionPage);
        window->selectTab(0);
        window->activateWindow();
        window->browserPane().giveFocus();
        QTRY_VERIFY_WITH_TIMEOUT(window->browserPaneIsActive(), 5000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY(state.blnHoldStep);
        // The reload completes, runs the region page's step (no city link on the home page) and
        // holds the counter.
        QTRY_COMPARE_WITH_TIMEOUT(stepsRun.size(), std::size_t{2}, 20000);
        QCOMPARE(stepsRun.back(), PostingStep::RegionPage);
        QCOMPARE(state.intStep, PostingStep::RegionPage);
        QVERIFY(!state.blnHoldStep);
    }

    void aFailedStepIsNamedInTheStatusBarAndThePageStays() {
        auto book = std::make_shared<FakeWorkbook>();
        book->sheets[0]->cells = {{{1, 1}, "Texas > Atlantis"}, {{1, 2}, "ann@example.com"}};
        spreadsheets.startable->files["/ads.xls"] = book;
        openWindow();
        LaunchOptions placement;
        placement.workbook = "/ads.xls";
        placement.sheet = placement.startRow = placement.cityColumn = "1";
        placement.emailColumn = "2";
        window->fillWorkbookFields(placement);
        bool placed = false;
        window->afterPlacement = [&placed] { placed = true; };
        window->StartPlacement();
        QTRY_VERIFY_WITH_TIMEOUT(placed, 10000);
        window->startPosting();
        const QString expected = "row 1 failed: region page: no http(s) link with the text "
                                 "\"Atlantis\" on " +
                                 origin + "texas";
        QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().contains(expected), 20000);
        QTest::qWait(500);
        QCOMPARE(window->browserPane().currentUrl().toString(), origin + "texas");
        // The counter goes on: a city the user picks by hand continues the posting.
        QCOMPARE(state.intStep, PostingStep::CityPage);
    }

    void keysElsewhereDoNothing() {
        openWindow();
        window->selectTab(1);
        window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != nullptr, 5000);
        QVERIFY(!window->browserPaneIsActive());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(!state.blnHoldStep);
        QCOMPARE(state.intStep, PostingStep::RegionPage);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    IntegrationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "integration_test.moc"
