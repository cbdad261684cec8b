/*
 * Paints a button and a tab strip whose faces come from a picture, while the caption and focus
 * frame are left to the current widget style. Both paint handlers redraw from the widget's present
 * state, so nothing about pressing, focus or selection is stored here. The tab widget merely
 * installs the strip, which reports one fixed size for every tab.
 */
#include "picture_faces.h"

#include "artwork.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace quillmoor {

PictureButton::PictureButton(const QString& caption, QPixmap picture, QWidget* parent)
    : QPushButton(caption, parent), picture_(std::move(picture)) {}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    drawButtonFace(painter, rect(), picture_, pressed);
    QStyleOptionButton caption;
    initStyleOption(&caption);
    // An 80 by 24 button gives the caption a 76 by 20 area at (2, 2); while pressed it moves to
    // (3, 3), so the text sinks with the face.
    caption.rect = rect().adjusted(2, 2, -2, -2);
    if (pressed)
        caption.rect.translate(1, 1);
    style()->drawControl(QStyle::CE_PushButtonLabel, &caption, &painter, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

PictureTabBar::PictureTabBar(QPixmap picture, const QSize& tabSize)
    : picture_(std::move(picture)), tabSize_(tabSize) {
    setDrawBase(false);
    // Without this the bar may stretch its tabs to fill the width, and tabSizeHint would no longer
    // decide their size.
    setExpanding(false);
}

QSize PictureTabBar::tabSizeHint(int) const {
    return tabSize_;
}

QSize PictureTabBar::minimumTabSizeHint(int) const {
    return tabSize_;
}

void PictureTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The selected tab last, so that it stands in front of its neighbours.
    for (int index = 0; index < count(); ++index)
        if (index != currentIndex())
            drawTabFace(painter, tabRect(index), picture_, false);
    // With no tabs currentIndex() is -1, and nothing is drawn.
    if (currentIndex() >= 0)
        drawTabFace(painter, tabRect(currentIndex()), picture_, true);
}

PictureTabWidget::PictureTabWidget(QPixmap picture, const QSize& tabSize, QWidget* parent)
    : QTabWidget(parent) {
    // Qt wants the bar in place before the first tab is added, and the tab widget takes ownership
    // of it.
    setTabBar(new PictureTabBar(std::move(picture), tabSize));
}

} // namespace quillmoor
