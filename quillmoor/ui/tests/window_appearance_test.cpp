// The windows as a user sees them at their normal size, on whatever platform
// the test runs on (ctest runs it offscreen and on an X server): every caption
// is drawn in its face or that face's stand-in, fits its label and stays clear
// of its neighbours, and the buttons and tabs wear the picture. Pictures of
// both tabs and of the splash go to QUILLMOOR_SCREENSHOTS for a person to look at.
// The rows panel takes room of its own beside the browser pane, on the
// screen the test is given.
#include "artwork.h"
#include "fakes.h"
#include "frm_ad_placer.h"
#include "frm_splash.h"
#include "picture_box.h"
#include "screenshots.h"
#include "web_browser_pane.h"
#include "window_batch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTest>

using namespace quillmoor;
using namespace quillmoor::testing;

namespace {

constexpr int kGap = 2; // what a caption keeps clear of the control beside it

// Where a label draws its text, in its parent's coordinates.
QRect textRect(const QLabel& label) {
    // Lays the text out with the label's own alignment and wrapping, because a wrapped caption
    // measured without the wrap flag would count as one long line. contentsRect starts from the
    // label's corner, so the shift by pos makes the result comparable with geometry() and with the
    // neighbours.
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return label.fontMetrics()
        .boundingRect(label.contentsRect(), flags, label.text())
        .translated(label.pos());
}

QString describe(const QRect& rect) {
    return QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The face drawn is the one asked for or its stand-in, not whatever the system falls back to.
void checkFace(const QWidget& widget) {
    // widget.font() only holds the request; QFontInfo tells which family was really matched. A
    // family missing from the requested list is a system fallback, whose widths would make the
    // measurements below meaningless.
    const QString drawn = QFontInfo(widget.font()).family();
    QVERIFY2(
        widget.font().families().contains(drawn),
        qPrintable(QString("%1 asks for %2 and gets %3")
                       .arg(widget.objectName(), widget.font().families().join(" or "), drawn)));
}

void checkTextFits(const QLabel& label) {
    const QRect text = textRect(label);
    // QVERIFY2 returns from this helper alone, so a calling test still goes on to its next check
    // after a failure here. The measured rectangle grows past the label when the text is too big,
    // and that is what the containment test catches.
    QVERIFY2(label.geometry().contains(text),
             qPrintable(QString("\"%1\" needs %2 inside %3")
                            .arg(label.text(), describe(text), describe(label.geometry()))));
}

// Beside a control, another caption or a panel's frame, and inside its container.
void checkClearOfNeighbours(const QLabel& label) {
    const QRect text = textRect(label);
    const QWidget& parent = *label.parentWidget();
    QVERIFY2(
        parent.rect().contains(text),
        qPrintable(QString("\"%1\" at %2 leaves its container").arg(label.text(), describe(text))));
    // Direct children share the coordinates textRect uses, so no mapping is needed. Hidden
    // siblings are passed over because they take no room on screen.
    for (const QWidget* other : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == &label || other->isHidden())
            continue;
        // A caption may lie wholly inside a frame or wholly outside it, but not across its line.
        // The inset of 3 leaves room for the border: a frame at 10,10 of 100x50 accepts text
        // within 13,13 94x44, and text starting at x 12 fails.
        if (dynamic_cast<const ShapeFrame*>(other)) {
            const QRect inside = other->geometry().adjusted(3, 3, -3, -3);
            QVERIFY2(
                inside.contains(text) || !other->geometry().intersects(text),
                qPrintable(QString("\"%1\" at %2 crosses the frame at %3")
                               .arg(label.text(), describe(text), describe(other->geometry()))));
            continue;
        }
        // A neighbouring caption counts by its drawn text, so two label boxes may overlap as long
        // as their words do not. Empty labels and other controls count with their whole area.
        const auto* caption = qobject_cast<const QLabel*>(other);
        const QRect taken =
            caption && !caption->text().isEmpty() ? textRect(*caption) : other->geometry();
        // The gap applies left and right only, so captions stacked in rows may come close. Text at
        // x 10 and 50 wide is widened to the pixels 8 to 61: a neighbour starting at 61 fails, one
        // at 62 passes.
        QVERIFY2(!text.adjusted(-kGap, 0, kGap, 0).intersects(taken),
                 qPrintable(
                     QString("\"%1\" at %2 runs into %3 at %4")
                         .arg(label.text(), describe(text), other->objectName(), describe(taken))));
    }
}

void savePicture(QWidget& widget, const QString& name) {
    // The platform name in front keeps runs on different platforms from overwriting each other's
    // pictures. The result is dropped, so a run with no folder named still passes.
    saveScreenshot(widget, QGuiApplication::platformName() + "-" + name);
}

const QImage& pictureImage() {
    // Converted at the first call and kept for later rows. A static inside the function waits
    // until main has built the application, which pixmaps need; at namespace scope it would be
    // made too early.
    static const QImage image = backgroundPicture().toImage();
    return image;
}

} // namespace

class MainWindowAppearanceTest : public QObject {
    Q_OBJECT

    PostingState state;
    FakeEngine spreadsheets;
    OfficeWorker office{spreadsheets};
    QtMessageSink messages{true};
    std::unique_ptr<frmAdPlacer> window;

    // The captions shown on each tab, one row each.
    void addCaptionRows(bool onTabPage) {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        // A label on the page that is not selected is not visible, so each tab has to be shown
        // before its captions are gathered. Rows carry the object name, and the test looks the
        // label up again by it.
        for (const int tab : {1, 0}) {
            window->selectTab(tab);
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                // The header labels are children of the tab control itself; every other label
                // counts as a page caption.
                const bool onPage = label->parentWidget() != &window->tabs();
                if (label->isVisible() && !label->text().isEmpty() && onPage == onTabPage)
                    QTest::addRow("%s tab: %s", tab == 0 ? "browser" : "data",
                                  qPrintable(label->text()))
                        << tab << label->objectName();
            }
        }
    }

    QLabel* shownLabel(int tab, const QString& name) {
        // Gathering the rows ends on tab 0, so a row for tab 1 would otherwise measure a label on
        // a hidden page.
        window->selectTab(tab);
        return window->findChild<QLabel*>(name);
    }

private slots:
    void initTestCase() {
        window = std::make_unique<frmAdPlacer>(
            state, office, messages,
            AdPlacerSettings{"http://127.0.0.1:9/", "qrc:/quillmoor/about.html"});
        // The normal size, and a row for the Batch menu.
        window->resize(1016, 741 + window->menuBar()->sizeHint().height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    void pageCaptionsFitAndStayClear_data() { addCaptionRows(true); }
    void pageCaptionsFitAndStayClear() {
        QFETCH(int, tab);
        QFETCH(QString, name);
        const QLabel* label = shownLabel(tab, name);
        QVERIFY(label);
        checkFace(*label);
        checkTextFits(*label);
        checkClearOfNeighbours(*label);
    }

    void headerLabelsLieOnTheTabTheyName_data() { addCaptionRows(false); }
    void headerLabelsLieOnTheTabTheyName() {
        QFETCH(int, tab);
        QFETCH(QString, name);
        const QLabel* label = shownLabel(tab, name);
        QVERIFY(label);
        checkFace(*label);
        checkTextFits(*label);
        const QTabBar& strip = *window->tabs().tabBar();
        // Stays -1 when no tab carries exactly the label's text, which fails the check before
        // tabRect is asked.
        int named = -1;
        for (int index = 0; index < strip.count(); ++index)
            if (strip.tabText(index) == label->text())
                named = index;
        QVERIFY(named >= 0);
        // tabRect counts from the tab strip's corner. Adding the strip's position gives the tab
        // control's coordinates, the ones textRect returns for a header label, whose parent is
        // that control.
        const QRect tabOnControl = strip.tabRect(named).translated(strip.pos());
        QVERIFY2(tabOnControl.contains(textRect(*label)),
                 qPrintable(
                     QString("%1 on %2").arg(describe(textRect(*label)), describe(tabOnControl))));
    }

    void buttonCaptionsFitTheirFaces_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Start Placement") << "cmdOpen";
        QTest::newRow("Browse") << "cmdBrowse";
        QTest::newRow("Post All Rows") << "cmdPostAll";
        QTest::newRow("Rehearse This Row") << "cmdRehearse";
        QTest::newRow("Show the Rows") << "cmdShowRows";
        QTest::newRow("Record Flow") << "cmdRecordFlow";
    }
    void buttonCaptionsFitTheirFaces() {
        QFETCH(QString, name);
        const auto* button = window->findChild<QPushButton*>(name);
        QVERIFY(button);
        checkFace(*button);
        const QString caption = QString(button->text()).remove('&');
        const QFontMetrics metrics = button->fontMetrics();
        const QRect face = button->rect().adjusted(3, 2, -3, -2); // inside the bevel
        QVERIFY(metrics.horizontalAdvance(caption) <= face.width());
        QVERIFY(metrics.tightBoundingRect(caption).height() <= face.height());
    }

    void buttonsAndTheSelectedTabWearThePicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("at");
        // Colours are compared exactly, so each point has to fall on bare picture, clear of bevel
        // and caption. An empty name stands for the tab.
        QTest::newRow("Start Placement") << "cmdOpen" << QPoint(30, 12);
        QTest::newRow("Browse") << "cmdBrowse" << QPoint(5, 5);
        QTest::newRow("data tab") << "" << QPoint(20, 10);
    }
    void buttonsAndTheSelectedTabWearThePicture() {
        QFETCH(QString, name);
        QFETCH(QPoint, at);
        window->selectTab(1);
        QWidget* face = window->tabs().tabBar();
        // The picture is expected to start at the corner of each face. For a button both points
        // are the same; for the tab, only the point on the strip moves: with the tab at 100,2 the
        // pixel at 120,12 must match the picture at 20,10.
        QPoint onPicture = at;
        if (name.isEmpty())
            at += window->tabs().tabBar()->tabRect(1).topLeft();
        else
            face = window->findChild<QPushButton*>(name);
        QVERIFY(face);
        const QImage drawn = face->grab().toImage();
        QCOMPARE(QColor(drawn.pixel(at)), QColor(pictureImage().pixel(onPicture)));
    }

    void savesPicturesOfBothTabs() {
        for (const auto& [tab, name] : {std::pair{1, "data-tab"}, std::pair{0, "browser-tab"}}) {
            window->selectTab(tab);
            QTest::qWait(300); // the pane paints a moment after it is shown
            savePicture(*window, name);
        }
    }
};

// Where the window's screen has room, the window grows by the rows panel and
// gets its size back when the panel closes; where it has none, the panel
// floats beside the window. Either way the browser pane keeps its width, and
// opening and closing again changes nothing more.
class RowsPanelRoomTest : public QObject {
    Q_OBJECT

    enum Placing { Room, ScreenWide, Maximized, AtTheRightEdge };

    PostingState state;
    FakeEngine spreadsheets;
    OfficeWorker office{spreadsheets};
    QtMessageSink messages{true};
    std::unique_ptr<frmAdPlacer> window;

    QDockWidget& dock() { return window->batch()->dock(); }
    QRect screen() const { return window->screen()->availableGeometry(); }
    // What the docked panel takes, with some to spare.
    int panelRoom() {
        return dock().sizeHint().width() +
               window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr,
                                            window.get()) +
               40;
    }
    // How much of the browser pane the window shows.
    int paneWidth() {
        const QWidget& central = *window->centralWidget();
        const QWidget& pane = window->browserPane();
        return (QRect(pane.mapTo(&central, QPoint()), pane.size()) & central.rect()).width();
    }
    // F9, Show the Rows: no key press, which would wait on the window being active.
    void toggleRows() {
        auto* action = window->findChild<QAction*>("showRowsAction");
        QVERIFY(action);
        action->trigger();
    }

    void place(Placing placing) {
        window->showNormal();
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const int decoration = frame.width() - inner.width();
        const int width = placing == ScreenWide ? screen().width() - decoration
                          : placing == Maximized
                              ? 1016
                              : std::min(1016, screen().width() - panelRoom() - decoration);
        const int left =
            placing == AtTheRightEdge ? screen().right() + 1 - width - decoration : screen().left();
        const QRect wanted(left + inner.left() - frame.left(),
                           screen().top() + inner.top() - frame.top(), width, inner.height());
        window->setGeometry(wanted);
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), wanted, 5000);
        if (placing == Maximized) {
            // Without a window manager it keeps its size though maximized, as
            // the program's own window can.
            window->showMaximized();
            static_cast<void>(
                QTest::qWaitFor([&] { return window->frameGeometry() == screen(); }, 500));
        }
    }

    // Beside the window where the screen has room for it there, and within the screen.
    void checkFloatsBeside() {
        const QRect panel = dock().frameGeometry();
        const QRect frame = window->frameGeometry();
        const QString where = QString("the panel at %1, the window at %2 on %3")
                                  .arg(describe(panel), describe(frame), describe(screen()));
        QVERIFY2(screen().contains(panel), qPrintable(where));
        if (frame.left() - screen().left() >= panel.width() ||
            screen().right() - frame.right() >= panel.width())
            QVERIFY2(panel.left() == frame.right() + 1 || panel.right() + 1 == frame.left(),
                     qPrintable(where));
    }

private slots:
    void initTestCase() {
        window = std::make_unique<frmAdPlacer>(
            state, office, messages,
            AdPlacerSettings{"http://127.0.0.1:9/", "qrc:/quillmoor/about.html"});
        window->resize(1016, 741 + window->menuBar()->sizeHint().height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->selectTab(0);
    }
    void cleanupTestCase() { window.reset(); }
    void cleanup() {
        if (window && !dock().isHidden())
            toggleRows();
    }

    void panelLeavesThePaneItsWidth_data() {
        QTest::addColumn<int>("placing");
        QTest::addColumn<int>("widened"); // by the user while the panel is open
        QTest::newRow("room to grow") << int(Room) << 0;
        QTest::newRow("room to grow, widened meanwhile") << int(Room) << 40;
        QTest::newRow("as wide as the screen") << int(ScreenWide) << 0;
        QTest::newRow("maximized") << int(Maximized) << 0;
        QTest::newRow("at the screen's right edge") << int(AtTheRightEdge) << 0;
    }
    void panelLeavesThePaneItsWidth() {
        QFETCH(int, placing);
        QFETCH(int, widened);
        place(Placing(placing));
        if (QTest::currentTestFailed())
            return;
        const bool grows = placing == Room;
        const QRect after = window->geometry().adjusted(0, 0, widened, 0);
        // Closed by F9, then by the panel's own close button.
        for (const bool byButton : {false, true}) {
            const QRect before = window->geometry();
            const int pane = paneWidth();
            const bool active = window->isActiveWindow();
            toggleRows();
            QVERIFY(dock().isVisible());
            QCOMPARE(dock().isFloating(), !grows);
            QTRY_COMPARE_WITH_TIMEOUT(paneWidth(), pane, 5000);
            if (grows) {
                QCOMPARE(window->geometry().topLeft(), before.topLeft());
            } else {
                QCOMPARE(window->geometry(), before);
                checkFloatsBeside();
            }
            // The keys typed into the pane still go to the window.
            QTest::qWait(20);
            QCOMPARE(window->isActiveWindow(), active);
            if (widened != 0 && !byButton)
                window->resize(window->width() + widened, window->height());
            auto* closeButton = dock().findChild<QAbstractButton*>("qt_dockwidget_closebutton");
            QVERIFY(closeButton);
            if (byButton)
                closeButton->click();
            else
                toggleRows();
            QVERIFY(dock().isHidden());
            QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), after, 5000);
        }
    }

    // The panel's float button: floated, the window gives back its room; docked
    // again, it grows once more.
    void panelFloatedAndDockedByTheUser() {
        place(Room);
        if (QTest::currentTestFailed())
            return;
        const QRect before = window->geometry();
        const int pane = paneWidth();
        toggleRows();
        QVERIFY(!dock().isFloating());
        auto* floatButton = dock().findChild<QAbstractButton*>("qt_dockwidget_floatbutton");
        QVERIFY(floatButton);
        for (const bool floating : {true, false, true}) {
            floatButton->click();
            QCOMPARE(dock().isFloating(), floating);
            QTRY_COMPARE_WITH_TIMEOUT(paneWidth(), pane, 5000);
            if (floating)
                QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), before, 5000);
        }
        toggleRows();
        QCOMPARE(window->geometry(), before);
    }
};

class SplashAppearanceTest : public QObject {
    Q_OBJECT

    QPointer<frmSplash> splash;

private slots:
    void initTestCase() {
        splash = new frmSplash([] {});
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
    }
    // The QPointer turns null if the splash has already been destroyed, and deleting null does
    // nothing.
    void cleanupTestCase() { delete splash.data(); }

    void captionsFitInsideTheFrame_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("maker") << "lblCompanyProduct";
        QTest::newRow("product") << "lblProductName";
    }
    void captionsFitInsideTheFrame() {
        QFETCH(QString, name);
        const auto* label = splash->findChild<QLabel*>(name);
        QVERIFY(label);
        checkFace(*label);
        checkTextFits(*label);
        checkClearOfNeighbours(*label);
        const QWidget& frame = *label->parentWidget();
        // The parent is the frame, so its own rect() and the text share one origin. One pixel on
        // each side is kept for the border.
        QVERIFY2(frame.rect().adjusted(1, 1, -1, -1).contains(textRect(*label)),
                 qPrintable(describe(textRect(*label))));
    }

    void logoTextsFitTheirBoxes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("window") << QSize(223, 61);
        QTest::newRow("splash") << QSize(269, 86);
    }
    void logoTextsFitTheirBoxes() {
        QFETCH(QSize, size);
        for (const auto& text : makerLogoTexts(size)) {
            // Stricter than checkFace: the family drawn has to be the first one the font names,
            // not just one from its list.
            QCOMPARE(QFontInfo(text.font).family(), text.font.family());
            // Rounds outwards to whole pixels, since QFontMetrics works in integers: a box from
            // 2.6 to 12.6 becomes 2 to 13.
            const QRect box = text.box.toAlignedRect();
            const QRect needed = QFontMetrics(text.font).boundingRect(box, text.flags, text.text);
            QVERIFY2(box.contains(needed),
                     qPrintable(QString("\"%1\" needs %2 inside %3")
                                    .arg(text.text, describe(needed), describe(box))));
        }
    }

    void savesAPicture() { savePicture(*splash, "splash"); }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    int failures = 0;
    MainWindowAppearanceTest window;
    failures += QTest::qExec(&window, argc, argv);
    RowsPanelRoomTest panelRoom;
    failures += QTest::qExec(&panelRoom, argc, argv);
    SplashAppearanceTest splash;
    failures += QTest::qExec(&splash, argc, argv);
    return failures == 0 ? 0 : 1;
}

#include "window_appearance_test.moc"
