/*
 * Builds a frameless window of fixed size and routes two inputs to one dismissal: typed keys
 * arrive at the window itself, presses on the inner frame come through an event filter. Dismissal
 * schedules the window's own deletion and hands control to the stored callback, so an instance has
 * to be created with new.
 */
#include "frm_splash.h"

#include "artwork.h"
#include "window_fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace quillmoor {
namespace {

// A label sized to its text, made smaller where the text would run past the frame.
QLabel* makeLabel(QWidget* parent, const QString& text, const QPoint& at, const QFont& font,
                  const QColor& colour) {
    constexpr int kMargin = 4;
    auto* label = new QLabel(text, parent);
    // The parent's width must be set before this call: in the 472 wide Frame1 a label at x 65 gets
    // 472 - 4 - 65 = 403 pixels. The height sets no practical limit.
    label->setFont(
        fittedFont(font, text, QSize(parent->width() - kMargin - at.x(), QWIDGETSIZE_MAX)));
    label->setStyleSheet(QString("background: white; color: %1;").arg(colour.name()));
    label->adjustSize();
    label->move(at);
    return label;
}

} // namespace

frmSplash::frmSplash(std::function<void()> dismissed)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      dismissed_(std::move(dismissed)) {
    setObjectName("frmSplash");
    setFixedSize(492, 283);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    setStyleSheet("QWidget#frmSplash { background: white; border: 1px solid #808080; }");

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(10, 4, 472, 270);
    Frame1->setStyleSheet("QFrame#Frame1 { background: white; border: 1px solid #c0c0c0; }");
    Frame1->installEventFilter(this);

    auto* Picture1 = new QLabel(Frame1);
    Picture1->setGeometry(96, 24, 277, 101);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(makerLogo(QSize(269, 86)));

    makeLabel(Frame1, "Fernhollow Technologies Pvt. Ltd.", QPoint(65, 152),
              windowFont("Garamond", 18, true), QColor(0, 0, 255))
        ->setObjectName("lblCompanyProduct");
    QFont product = windowFont("Lucida Console", 36, true);
    product.setUnderline(true);
    makeLabel(Frame1, "Quillmoor", QPoint(60, 188), product, QColor(255, 128, 0))
        ->setObjectName("lblProductName");

    // Picture and labels swallow their clicks: only the frame's free area dismisses.
    for (auto* child : Frame1->findChildren<QLabel*>())
        child->setAttribute(Qt::WA_NoMousePropagation);

    // Subtracting the window's own centre turns the screen's centre into a top-left position.
    // Without a screen the window stays where the platform puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    // Shift or an arrow key carries no text, so it goes on to the default handling.
    if (!event->text().isEmpty())
        dismiss();
    else
        QWidget::keyPressEvent(event);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Frame1 && event->type() == QEvent::MouseButtonPress) {
        dismiss();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::dismiss() {
    if (!dismissed_)
        return;
    // Taking the callback out first makes a second call return at the check above, even one made
    // while the callback runs. deleteLater() lets the current event handler finish before the
    // object goes.
    auto dismissed = std::move(dismissed_);
    dismissed_ = nullptr;
    hide();
    deleteLater();
    dismissed();
}

} // namespace quillmoor
