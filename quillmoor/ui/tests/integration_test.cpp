// The window with the real browser pane against the local site: completions
// of frames reach the engine, a posting over pages with frames runs each step
// on its own page, and F5 both holds the step and reloads the page.
#include "fakes.h"
#include "frm_ad_placer.h"
#include "placement.h"
#include "quillmoor_web_page.h"
#include "screenshots.h"
#include "web_browser_pane.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace quillmoor;
using namespace quillmoor::testing;

class IntegrationTest : public QObject {
    Q_OBJECT

    QTemporaryDir work;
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
            AdPlacerSettings{origin.toStdString(), "qrc:/quillmoor/about.html",
                             work.filePath("record.jsonl").toStdString()});
        window->afterCompletion = [this](PostingStep step) { stepsRun.push_back(step); };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!stepsRun.empty(), 20000); // the home page
    }

    QString journalPath() const { return work.filePath("journal.jsonl"); }

    // The site's journal: what it published and resent.
    std::vector<QJsonObject> journal() const {
        QFile file(journalPath());
        std::vector<QJsonObject> entries;
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                entries.push_back(QJsonDocument::fromJson(line).object());
        return entries;
    }

private slots:
    void initTestCase() {
        QVERIFY(work.isValid());
        site.start(LOCALSITE, {"--port", "0", "--frames", "--journal", journalPath()});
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

    // The site's city, category and preview pages hold frames (2, 1 and 1).
    // The first completion of each page runs its step, which leaves the page;
    // what the page still announces after that runs no step. Had those
    // completions counted, the counter would have run ahead of the pages and
    // the posting's later steps would each have met an earlier page.
    void aPostingOverPagesWithFramesRunsEachStepOnItsOwnPage() {
        auto book = std::make_shared<FakeWorkbook>();
        book->sheets[0]->cells = {{{1, 1}, "Texas > Austin"}, {{1, 2}, "ann@example.com"}};
        spreadsheets.startable->files["/framed.xls"] = book;
        openWindow();
        window->fillAd(oakSofaAd());
        placeWorkbook(*window, "/framed.xls");

        WebBrowserPane& pane = window->browserPane();
        const auto shown = [&pane] { return pane.currentUrl().path(); };
        // Each step run and the page it met: "2 region page /texas".
        QStringList ranOn;
        bool home = false;
        // Every completion the page announced, step or not: the page shown then.
        QStringList announcedOn;
        std::vector<RowOutcome> outcomes;
        // The window goes before what it reports to.
        const struct CloseWindow {
            std::unique_ptr<frmAdPlacer>& window;
            ~CloseWindow() { window.reset(); }
        } closeAtEnd{window};
        window->afterCompletion = [&](PostingStep step) {
            ranOn.append(QString::fromStdString(stepLabel(step)) + ' ' + shown());
            home = step == PostingStep::HomeAfterPosting;
            // The browser tab in the middle of a posting, for the README.
            if (step == PostingStep::PreviewPage)
                saveScreenshot(*window, "posting-browser-tab");
        };
        connect(pane.page(), &browser::QuillmoorWebPage::documentCompleted, window.get(),
                [&] { announcedOn.append(shown()); });
        window->ledger().listen(
            [&](const RowOutcome& outcome, bool) { outcomes.push_back(outcome); });

        window->startPosting();
        // A posting takes a few seconds; one that stops says where, well
        // before ctest's timeout would end the run without a word.
        QTRY_VERIFY2_WITH_TIMEOUT(
            home, qPrintable(ranOn.join(", ") + " | " + window->statusBar()->currentMessage()),
            30000);

        const QString form = "/texas/austin/post/for-sale-wanted/furniture";
        const std::vector<std::pair<PostingStep, QString>> steps = {
            {PostingStep::RegionPage, "/texas"},
            {PostingStep::CityPage, "/texas/austin"},
            {PostingStep::CategoryPage, "/texas/austin/post"},
            {PostingStep::SubCategoryPage, "/texas/austin/post/for-sale-wanted"},
            {PostingStep::PostingForm, form},
            {PostingStep::PreviewPage, form + "/preview"},
            {PostingStep::ImagesPage, form + "/images"},
            {PostingStep::ConfirmationPage, form + "/publish"},
            {PostingStep::HelpPage, "/help"},
            {PostingStep::ResendPage, "/help/resend"},
            {PostingStep::ResendConfirmation, "/help/resend"},
            {PostingStep::HomeAfterPosting, "/"},
        };
        QStringList expected;
        for (const auto& [step, page] : steps)
            expected.append(QString::fromStdString(stepLabel(step)) + ' ' + page);
        QCOMPARE(ranOn, expected);
        QCOMPARE(outcomes.size(), std::size_t{1});
        QCOMPARE(outcomes[0].result, RowResult::Published);
        const std::vector<QJsonObject> entries = journal();
        QCOMPARE(entries.size(), std::size_t{2});
        QCOMPARE(entries[0]["event"].toString(), QStringLiteral("post"));
        QCOMPARE(entries[0]["city"].toString(), QStringLiteral("Austin"));
        QCOMPARE(entries[0]["subCategory"].toString(), QStringLiteral("furniture"));
        QCOMPARE(entries[1]["event"].toString(), QStringLiteral("resend"));
        QCOMPARE(entries[1]["email"].toString(), QStringLiteral("ann@example.com"));

        // Had every announced completion run a step, the n-th after F2 would
        // have run the n-th step from the region page's on, on the page shown
        // when it came or a later one.
        QVERIFY2(announcedOn.size() > ranOn.size(), qPrintable(announcedOn.join(' ')));
        const qsizetype formIndex =
            static_cast<int>(PostingStep::PostingForm) - static_cast<int>(PostingStep::RegionPage);
        QVERIFY(announcedOn.size() > formIndex);
        QVERIFY2(announcedOn[formIndex] != form,
                 qPrintable("the posting form's step would have met " + announcedOn.join(' ')));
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
        placeWorkbook(*window, "/ads.xls");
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

    void aCityCellWithoutRegionAndCityIsNamedInTheStatusBarAtOnce() {
        auto book = std::make_shared<FakeWorkbook>();
        book->sheets[0]->cells = {{{1, 1}, "City"}, {{1, 2}, "E-mail"}};
        spreadsheets.startable->files["/headings.xls"] = book;
        openWindow();
        placeWorkbook(*window, "/headings.xls");
        const QString home = window->browserPane().currentUrl().toString();
        window->startPosting();
        QVERIFY2(window->statusBar()->currentMessage().contains(
                     "row 1 failed: home page: the city cell \"City\" does not read \"Region > "
                     "City\""),
                 qPrintable(window->statusBar()->currentMessage()));
        QTest::qWait(500);
        QCOMPARE(window->browserPane().currentUrl().toString(), home);
    }

    // A flow chosen while a posting is under way: F2 leaves that posting for
    // the home page, and the F2 after it walks the chosen flow.
    void f2AfterAnotherFlowIsChosenLeavesThePostingUnderWay() {
        auto book = std::make_shared<FakeWorkbook>();
        book->sheets[0]->cells = {{{1, 1}, "Texas > Atlantis"}, {{1, 2}, "ann@example.com"}};
        spreadsheets.startable->files["/ads.xls"] = book;
        const QString mine = work.filePath("mine.yaml");
        std::ofstream(mine.toStdString()) << "flow: mine\ncounted: true\nstart:\n"
                                             "  - follow link: \"nowhere {Region}\"\n"
                                             "pages:\n  - page: region page\n";
        openWindow();
        placeWorkbook(*window, "/ads.xls");
        window->startPosting();
        QTRY_VERIFY_WITH_TIMEOUT(
            window->statusBar()->currentMessage().contains("row 1 failed: region page"), 20000);
        QVERIFY(window->engine().busy());
        QVERIFY(window->flowChoice().choose(mine));
        QVERIFY2(window->statusBar()->currentMessage().contains(
                     "the flow \"mine\" is walked from the next posting on"),
                 qPrintable(window->statusBar()->currentMessage()));
        QCOMPARE(window->postingFlow().name, std::string("classic"));

        window->activateWindow();
        window->browserPane().giveFocus();
        QTRY_VERIFY_WITH_TIMEOUT(window->browserPaneIsActive(), 5000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY2(window->statusBar()->currentMessage().contains(
                     "F2 waits: the flow \"mine\" starts from the home page"),
                 qPrintable(window->statusBar()->currentMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().busy(), 20000);
        QCOMPARE(window->browserPane().currentUrl().toString(), origin);

        QTRY_VERIFY_WITH_TIMEOUT(window->browserPaneIsActive(), 5000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QCOMPARE(window->postingFlow().name, std::string("mine"));
        QVERIFY2(window->statusBar()->currentMessage().contains(
                     "home page: no http(s) link with the text \"nowhere Texas\""),
                 qPrintable(window->statusBar()->currentMessage()));
    }

    // Rehearse walks the current row up to the press that would publish and
    // says how far it came; nothing reaches the site's journal or the workbook.
    void rehearseWalksTheCurrentRowAndPublishesNothing() {
        auto book = std::make_shared<FakeWorkbook>();
        book->sheets[0]->cells = {{{1, 1}, "Texas > Austin"}, {{1, 2}, "ann@example.com"}};
        spreadsheets.startable->files["/ads.xls"] = book;
        const std::size_t journalled = journal().size();
        openWindow();
        window->fillAd(oakSofaAd());
        placeWorkbook(*window, "/ads.xls");
        window->rehearseCurrentRow();
        QTRY_VERIFY_WITH_TIMEOUT(
            window->statusBar()->currentMessage().contains("stopped before \"finishForm\""), 30000);
        const QString line = window->statusBar()->currentMessage();
        QVERIFY2(
            line.contains(QString::fromUtf8("row 1: region page \u2713 (followed \"Austin\")")),
            qPrintable(line));
        QVERIFY2(line.contains(QString::fromUtf8("images page \u2713 stopped before")),
                 qPrintable(line));
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().busy(), 20000);
        QCOMPARE(journal().size(), journalled);
        QVERIFY(book->sheets[0]->marks.empty());
        QCOMPARE(book->saves, 0);
        QCOMPARE(state.intCurrentRow, std::int16_t{2});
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
