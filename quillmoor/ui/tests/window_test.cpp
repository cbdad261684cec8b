#include "builtin_flows.h"
#include "fakes.h"
#include "frm_ad_placer.h"
#include "frm_splash.h"
#include "placement.h"
#include "screenshots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace quillmoor;
using namespace quillmoor::testing;

namespace {

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Runs `act`, answering the message box it shows; the box's text, empty for none.
QString messageShownBy(const std::function<void()>& act) {
    QString text;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    answer.start();
    act();
    return text;
}

// As the user picks it: the list pops up and the entry is clicked.
void pick(QComboBox& box, const QString& entry) {
    const int index = box.findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    box.showPopup();
    QAbstractItemView& list = *box.view();
    QTRY_VERIFY(list.isVisible());
    const QRect row = list.visualRect(list.model()->index(index, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY(!list.isVisible());
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

    PostingState state;
    // Lives as long as the test object, so files put into it stay for later tests; only the state
    // and the window are renewed.
    FakeEngine spreadsheets;
    OfficeWorker office{spreadsheets};
    QtMessageSink messages{true};
    std::unique_ptr<frmAdPlacer> window;

    // Gives null for a name no line edit has, and callers use the result unchecked, so the names
    // must match the window's.
    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(name); }

    void leaveCategoryBox(const QString& typed, Qt::FocusReason reason = Qt::TabFocusReason) {
        window->categoryBox().setEditText(typed);
        // The event is sent directly, so the test does not depend on the window being active, and
        // the reason can be chosen. sendEvent handles it before returning, so the boxes can be
        // checked straight away.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&window->categoryBox(), &out);
    }

private slots:
    void init() {
        // Reset before the window is built, so that the window starts from a fresh state. The
        // previous window is already gone by then, through cleanup.
        state = PostingState();
        window = std::make_unique<frmAdPlacer>(
            state, office, messages,
            AdPlacerSettings{"http://127.0.0.1:9/", "qrc:/quillmoor/about.html"});
        window->show();
    }
    void cleanup() { window.reset(); }

    void opensOnTheDataTabWithCategoryNamesAsSubCategories() {
        QCOMPARE(window->tabs().currentIndex(), 1);
        // Until a category has been left, the sub-category box lists the categories themselves.
        QCOMPARE(itemsOf(window->subCategoryBox()),
                 (QStringList{"community", "for sale / wanted", "services offered"}));
        QCOMPARE(state.intStep, PostingStep::HomePage);
        QCOMPARE(state.intCurrentRow, std::int16_t{1});
    }

    void leavingTheCategoryBoxFillsSubCategoriesSortedIgnoringCase() {
        // Typed in capitals to show that the category is matched without regard to case.
        leaveCategoryBox("SERVICES OFFERED");
        const QStringList items = itemsOf(window->subCategoryBox());
        QCOMPARE(items.size(), 14);
        // Adding one demands direct neighbours: with creative at 2, erotic must be at 3 and event
        // at 4.
        QCOMPARE(items.indexOf("erotic services"), items.indexOf("creative services") + 1);
        QCOMPARE(items.indexOf("event services"), items.indexOf("erotic services") + 1);
        QVERIFY(items.contains("Financial services"));
        leaveCategoryBox("Community");
        // The list is replaced, not extended; appending would give 26 entries here.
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
        // Sets up 12 entries and a typed sub-category, so the second leave shows its effect twice:
        // a refill gives the 24 entries of the other category and clears the text, anything else
        // leaves 12 and the typed word.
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
        // The window has to be active before the box can really hold the focus, and without the
        // focus there would be nothing for the other window to take.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->categoryBox().setFocus();
        QTRY_VERIFY(window->categoryBox().hasFocus());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(window->subCategoryBox().count(), 12);
        // This is the telling check: the category is still community, so a refill would give 12
        // entries again but lose the typed word.
        QCOMPARE(window->subCategoryBox().currentText(), QString("pets"));
    }

    void choosingACategoryChangesNothingUntilFocusLeaves() {
        window->categoryBox().setCurrentIndex(window->categoryBox().findText("community"));
        // Still the three category names from opening, since the box has not lost the focus.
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
        // Zero is refused by the value as typed, before rounding: 0 and 0.0 do not start, while
        // 0.4 does and becomes row 0. Halves go to the even neighbour, so 2.5 gives 2 and 3.5
        // gives 4.
        QTest::newRow("0.4 starts at row 0") << "0.4" << true << 0;
        QTest::newRow("2.5") << "2.5" << true << 2;
        QTest::newRow("3.5") << "3.5" << true << 4;
        // Reading stops at the first character that cannot belong to the number, but a blank is
        // skipped, so 1 2 reads as 12.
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
        // Skipped up front, so that a false from saveScreenshot below can only mean the picture
        // was not saved.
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
        // The window opens on tab 1, so the label leading to tab 0 is clicked first and the way
        // back second.
        auto* toBrowser = window->findChild<QLabel*>("lblTab21");
        QTest::mouseClick(toBrowser, Qt::LeftButton);
        QCOMPARE(window->tabs().currentIndex(), 0);
        auto* toData = window->findChild<QLabel*>("lblTab12");
        QTest::mouseClick(toData, Qt::LeftButton);
        QCOMPARE(window->tabs().currentIndex(), 1);
    }
};

// The data tab's posting flow: what it lists, what it remembers, what it refuses
// (told in a real message box), and what the next posting walks.
class FlowChoiceTest : public QObject {
    Q_OBJECT

    PostingState state;
    FakeEngine spreadsheets;
    OfficeWorker office{spreadsheets};
    QtMessageSink messages{false};
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<frmAdPlacer> window;
    // What the file dialog would answer.
    QString fileAnswer;

    QString write(const QString& name, const std::string& content) {
        const QString path = dir->filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << content;
        return path;
    }
    QString memoryFile() const { return dir->filePath("quillmoor.ini"); }
    QString remembered() const {
        return QSettings(memoryFile(), QSettings::IniFormat).value("window/postingFlow").toString();
    }

    // A counted flow of one's own whose F2 looks for "nowhere" and the row's region.
    QString mineFlow() {
        return write("mine.yaml", "flow: mine\ncounted: true\nstart:\n"
                                  "  - follow link: \"nowhere {Region}\"\n"
                                  "pages:\n  - page: region page\n");
    }

    void openWindow(std::optional<NamedFlow> given = std::nullopt) {
        window.reset();
        state = PostingState();
        AdPlacerSettings settings{"http://127.0.0.1:9/", "qrc:/quillmoor/about.html"};
        settings.flow = std::move(given);
        settings.memoryFile = memoryFile();
        window = std::make_unique<frmAdPlacer>(state, office, messages, std::move(settings));
        window->flowChoice().askForFile = [this] { return fileAnswer; };
        window->show();
    }

    FlowChoiceBox& box() { return window->flowChoice(); }

    void chooseOwnFile(const QString& path) {
        fileAnswer = path;
        pick(box(), "Flow file of your own...");
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        fileAnswer.clear();
        openWindow();
    }
    void cleanup() {
        window.reset();
        dir.reset();
    }

    void listsTheShippedFlowsAndWalksClassicFirst() {
        QStringList expected;
        for (const std::string_view name : builtinFlowNames())
            expected << QString::fromUtf8(name.data(), qsizetype(name.size()));
        expected << "Flow file of your own...";
        QCOMPARE(itemsOf(box()), expected);
        QCOMPARE(box().currentText(), QString("classic"));
        QCOMPARE(window->postingFlow().name, std::string("classic"));
        QVERIFY(window->findChild<QLabel*>("Label1_21")->text() == "Posting Flow");
    }

    void aShippedFlowIsChosenAndComesBackInANewWindow() {
        const QString shown = messageShownBy([&] { pick(box(), "today"); });
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QCOMPARE(box().chosen().flow.name, std::string("today"));
        openWindow();
        QCOMPARE(box().currentText(), QString("today"));
        QCOMPARE(window->postingFlow().name, std::string("today"));
    }

    void aFlowFileOfOnesOwnComesBackInANewWindow() {
        const QString mine = mineFlow();
        QCOMPARE(messageShownBy([&] { chooseOwnFile(mine); }), QString());
        QCOMPARE(box().currentText(), QString("mine.yaml"));
        QCOMPARE(box().toolTip(), mine);
        QCOMPARE(remembered(), mine);
        openWindow();
        QCOMPARE(box().currentText(), QString("mine.yaml"));
        QCOMPARE(window->postingFlow().name, std::string("mine"));
        // Back to a shipped flow: that is what the next window walks.
        pick(box(), "classic");
        QCOMPARE(remembered(), QString("classic"));
        openWindow();
        QCOMPARE(box().currentText(), QString("classic"));
        QCOMPARE(window->postingFlow().name, std::string("classic"));
    }

    void flowOnTheCommandLineWinsForItsRunOnly() {
        chooseOwnFile(mineFlow());
        openWindow(NamedFlow{"classic", classicFlow()});
        QCOMPARE(box().currentText(), QString("classic"));
        QCOMPARE(window->postingFlow().name, std::string("classic"));
        openWindow();
        QCOMPARE(box().currentText(), QString("mine.yaml"));
        QCOMPARE(window->postingFlow().name, std::string("mine"));
    }

    // Each is told with the reader's own words, and what was chosen stays.
    void aChoiceThatDoesNotLoadIsToldAndChangesNothing_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("told");
        QTest::newRow("typo") << "Flow file of your own..."
                              << "typo.yaml"
                              << "typo.yaml:6:9: unknown action \"folow link\"";
        QTest::newRow("no file") << "Flow file of your own..."
                                 << "gone.yaml"
                                 << "gone.yaml: the flow file cannot be read";
        QTest::newRow("not yaml") << "Flow file of your own..."
                                  << "tabs.yaml"
                                  << "tabs.yaml:2:";
        QTest::newRow("dialog cancelled") << "Flow file of your own..."
                                          << ""
                                          << "";
    }
    void aChoiceThatDoesNotLoadIsToldAndChangesNothing() {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(QString, told);
        write("typo.yaml", "flow: mine\ncounted: true\npages:\n  - page: region page\n    do:\n"
                           "      - folow link: \"{City}\"\n");
        write("tabs.yaml", "flow: mine\n\t- [\n");
        const QString mine = mineFlow();
        chooseOwnFile(mine);
        fileAnswer = file.isEmpty() ? QString() : dir->filePath(file);
        const QString shown = messageShownBy([&] { pick(box(), entry); });
        QVERIFY2(told.isEmpty() ? shown.isEmpty() : shown.contains(told), qPrintable(shown));
        if (!told.isEmpty())
            QVERIFY2(shown.contains("stays \"mine.yaml\""), qPrintable(shown));
        QCOMPARE(box().currentText(), QString("mine.yaml"));
        QCOMPARE(box().chosen().flow.name, std::string("mine"));
        QCOMPARE(remembered(), mine);
    }

    // A remembered file that no longer loads is told; the run walks classic.
    void aRememberedFlowThatNoLongerLoadsIsTold() {
        const QString mine = mineFlow();
        chooseOwnFile(mine);
        write("mine.yaml", "flow: mine\ncounted: true\npages:\n  - page: p\n    do:\n"
                           "      - folow link: x\n");
        QString shown = messageShownBy([&] {
            openWindow();
            QTest::qWait(100);
        });
        QVERIFY2(shown.contains("mine.yaml:6:9: unknown action"), qPrintable(shown));
        QCOMPARE(box().currentText(), QString("classic"));
        QCOMPARE(window->postingFlow().name, std::string("classic"));
    }

    // What F2 does comes from the chosen flow: here a link no page has.
    void theNextPostingWalksTheChosenFlow() {
        auto book = std::make_shared<FakeWorkbook>();
        book->sheets[0]->cells = {{{1, 1}, "Texas > Austin"}, {{1, 2}, "ann@example.com"}};
        spreadsheets.startable->files["/ads.xls"] = book;
        bool homeCompleted = false;
        window->afterCompletion = [&](PostingStep) { homeCompleted = true; };
        QTRY_VERIFY_WITH_TIMEOUT(homeCompleted, 30000);
        chooseOwnFile(mineFlow());
        placeWorkbook(*window, "/ads.xls");
        std::vector<std::string> failures;
        window->afterStepFailure = [&](const StepFailure& failure) {
            failures.push_back(failure.reason);
        };
        window->startPosting();
        QCOMPARE(failures.size(), std::size_t{1});
        QVERIFY2(failures[0].find("no http(s) link with the text \"nowhere Texas\"") !=
                     std::string::npos,
                 failures[0].c_str());
        window->afterCompletion = {};
        window->afterStepFailure = {};
    }
};

class SplashTest : public QObject {
    Q_OBJECT

    int dismissals = 0;
    QPointer<frmSplash> splash;

private slots:
    void init() {
        dismissals = 0;
        // The callback only counts, so a test can tell one dismissal from several.
        splash = new frmSplash([this] { ++dismissals; });
        splash->show();
    }
    void cleanup() { delete splash.data(); }

    void keysWithoutACharacterKeepItOpen() {
        // These keys produce no text, which sets them apart from Return, Escape and Space below:
        // those carry a character even though nothing is printed for them.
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
        // keyClick sends a press and a release; exactly one dismissal shows that the two do not
        // count twice.
        QCOMPARE(dismissals, 1);
    }

    void onlyTheFramesFreeAreaCloses() {
        for (const char* name : {"lblCompanyProduct", "lblProductName"})
            QTest::mouseClick(splash->findChild<QLabel*>(name), Qt::LeftButton);
        QTest::mouseClick(splash.data(), Qt::LeftButton, {},
                          QPoint(4, 140)); // the margin outside the frame
        // Checked before the last click, so the single dismissal at the end can only come from the
        // frame. The margin point is in the splash's coordinates, the closing one in the frame's.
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
    FlowChoiceTest flowChoice;
    failures += QTest::qExec(&flowChoice, argc, argv);
    SplashTest splash;
    failures += QTest::qExec(&splash, argc, argv);
    return failures == 0 ? 0 : 1;
}

#include "window_test.moc"
