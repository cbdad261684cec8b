#include "fakes.h"
#include "frm_ad_placer.h"
#include "frm_splash.h"
#include "placement.h"
#include "screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace quillmoor;
using namespace quillmoor::testing;

namespace {

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

    PostingState state;
    FakeEngine spreadsheets;
    OfficeWorker office{spreadsheets};
    QtMessageSink messages{true};
    std::unique_ptr<frmAdPlacer> window;

    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(name); }

    void leaveCategoryBox(const QString& typed, Qt::FocusReason reason = Qt::TabFocusReason) {
        window->categoryBox().setEditText(typed);
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&window->categoryBox(), &out);
    }

private slots:
    void init() {
        state = PostingState();
        window = std::make_unique<frmAdPlacer>(
            state, office, messages,
            AdPlacerSettings{"http://127.0.0.1:9/", "qrc:/quillmoor/about.html"});
        window->show();
    }
    void cleanup() { window.reset(); }

    void opensOnTheDataTabWithCategoryNamesAsSubCategories() {
        QCOMPARE(window->tabs().currentIndex(), 1);
        QCOMPARE(itemsOf(window->subCategoryBox()),
                 (QStringList{"community", "for sale / wanted", "services offered"}));
        QCOMPARE(state.intStep, PostingStep::HomePage);
        QCOMPARE(state.intCurrentRow, std::int16_t{1});
    }

    void leavingTheCategoryBoxFillsSubCategoriesSortedIgnoringCase() {
        leaveCategoryBox("SERVICES OFFERED");
        const QStringList items = itemsOf(window->subCategoryBox());
        QCOMPARE(items.size(), 14);
        QCOMPARE(items.indexOf("erotic services"), items.indexOf("creative services") + 1);
        QCOMPARE(items.indexOf("event services"), items.indexOf("erotic services") + 1);
        QVERIFY(items.contains("Financial services"));
        leaveCategoryBox("Community");
        QCOMPARE(itemsOf(window->subCategoryBox()).size(), 12);
        window->subCategoryBox().setEditText("pets");
        leaveCategoryBox(" community"); // not trimmed: no match, and the typed sub-category is lost
        QCOMPARE(window->subCategoryBox().count(), 0);
        QCOMPARE(window->subCategoryBox().currentText(), QString());
    }

    // The sub-category box is refilled only when the focus moves on inside the window.
    void whatCountsAsLeavingTheCategoryBox_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("refills");
        QTest::newRow("tab key") << int(Qt::TabFocusReason) << true;
        QTest::newRow("click on another control") << int(Qt::MouseFocusReason) << true;
        QTest::newRow("its list pops up") << int(Qt::PopupFocusReason) << false;
        QTest::newRow("window deactivated") << int(Qt::ActiveWindowFocusReason) << false;
    }

    void whatCountsAsLeavingTheCategoryBox() {
        QFETCH(int, reason);
        QFETCH(bool, refills);
        leaveCategoryBox("community");
        window->subCategoryBox().setEditText("pets");
        leaveCategoryBox("for sale / wanted", Qt::FocusReason(reason));
        QCOMPARE(window->subCategoryBox().count(), refills ? 24 : 12);
        QCOMPARE(window->subCategoryBox().currentText(), refills ? QString() : QString("pets"));
    }

    void anotherWindowTakingTheFocusKeepsTheSubCategory() {
        leaveCategoryBox("community");
        window->subCategoryBox().setEditText("pets");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->categoryBox().setFocus();
        QTRY_VERIFY(window->categoryBox().hasFocus());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(window->subCategoryBox().count(), 12);
        QCOMPARE(window->subCategoryBox().currentText(), QString("pets"));
    }

    void choosingACategoryChangesNothingUntilFocusLeaves() {
        window->categoryBox().setCurrentIndex(window->categoryBox().findText("community"));
        QCOMPARE(window->subCategoryBox().count(), 3);
    }

    void startRowRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("row");
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("zero") << "0" << false << 0;
        QTest::newRow("zero point zero") << "0.0" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("0.4 starts at row 0") << "0.4" << true << 0;
        QTest::newRow("2.5") << "2.5" << true << 2;
        QTest::newRow("3.5") << "3.5" << true << 4;
        QTest::newRow("7abc") << "7abc" << true << 7;
        QTest::newRow("blank inside") << "1 2" << true << 12;
        QTest::newRow("negative") << "-3" << true << -3;
    }

    void startRowRules() {
        QFETCH(QString, typed);
        QFETCH(bool, starts);
        QFETCH(int, row);
        spreadsheets.startable->files["/ads.xls"] = std::make_shared<FakeWorkbook>();
        field("txtExcelSheetLocation")->setText("/ads.xls");
        field("txtActiveSheetNo")->setText("1");
        field("txtCitiesColumnNumber")->setText("1");
        field("txtEMailIdsColumnNumber")->setText("2");
        field("txtStartRowNo")->setText(typed);
        state.intCurrentRow = 99;
        // The home page's completion moves the step counter on by itself, at
        // a moment of the browser's choosing: it comes first, so that only
        // Start Placement could move the counter below.
        bool homeCompleted = false;
        window->afterCompletion = [&](PostingStep) { homeCompleted = true; };
        QTRY_VERIFY_WITH_TIMEOUT(homeCompleted, 30000);
        window->afterCompletion = {};
        state.intStep = PostingStep::HomePage;
        startPlacementAndWait(*window);
        QCOMPARE(window->workbook().hasWorksheet(), starts);
        QCOMPARE(window->tabs().currentIndex(), starts ? 0 : 1);
        QCOMPARE(int(state.intCurrentRow), starts ? row : 99);
        QCOMPARE(state.intStep, PostingStep::HomePage); // Start Placement never starts a posting
    }

    // Pictures of both tabs for a person to look at; layout regressions show there.
    void savesScreenshotsOfBothTabs() {
        if (qEnvironmentVariableIsEmpty("QUILLMOOR_SCREENSHOTS"))
            QSKIP("QUILLMOOR_SCREENSHOTS names no folder");
        window->resize(1016, 741);
        for (const auto& [tab, name] : {std::pair{1, "data-tab"}, std::pair{0, "browser-tab"}}) {
            window->selectTab(tab);
            QTest::qWait(300);
            QVERIFY(saveScreenshot(*window, name));
        }
    }

    void headerLabelsSelectTheOtherTab() {
        auto* toBrowser = window->findChild<QLabel*>("lblTab21");
        QTest::mouseClick(toBrowser, Qt::LeftButton);
        QCOMPARE(window->tabs().currentIndex(), 0);
        auto* toData = window->findChild<QLabel*>("lblTab12");
        QTest::mouseClick(toData, Qt::LeftButton);
        QCOMPARE(window->tabs().currentIndex(), 1);
    }
};

class SplashTest : public QObject {
    Q_OBJECT

    int dismissals = 0;
    QPointer<frmSplash> splash;

private slots:
    void init() {
        dismissals = 0;
        splash = new frmSplash([this] { ++dismissals; });
        splash->show();
    }
    void cleanup() { delete splash.data(); }

    void keysWithoutACharacterKeepItOpen() {
        for (const Qt::Key key :
             {Qt::Key_Left, Qt::Key_F2, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
            QTest::keyClick(splash.data(), key);
        QCOMPARE(dismissals, 0);
    }

    void characterKeysCloseIt_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("letter") << int(Qt::Key_Q);
    }

    void characterKeysCloseIt() {
        QFETCH(int, key);
        QTest::keyClick(splash.data(), Qt::Key(key));
        QCOMPARE(dismissals, 1);
    }

    void onlyTheFramesFreeAreaCloses() {
        for (const char* name : {"lblCompanyProduct", "lblProductName"})
            QTest::mouseClick(splash->findChild<QLabel*>(name), Qt::LeftButton);
        QTest::mouseClick(splash.data(), Qt::LeftButton, {},
                          QPoint(4, 140)); // the margin outside the frame
        QCOMPARE(dismissals, 0);
        QTest::mouseClick(splash->findChild<QFrame*>("Frame1"), Qt::LeftButton, {},
                          QPoint(20, 250));
        QCOMPARE(dismissals, 1);
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    int failures = 0;
    WindowTest window;
    failures += QTest::qExec(&window, argc, argv);
    SplashTest splash;
    failures += QTest::qExec(&splash, argc, argv);
    return failures == 0 ? 0 : 1;
}

#include "window_test.moc"
