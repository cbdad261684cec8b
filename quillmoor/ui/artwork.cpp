/*
 * Paints the program's pictures in code and draws the bevelled faces of its buttons and tabs. The
 * logo and the icon share one quill drawing that scales with the box it is given, and the logo's
 * texts are laid out apart from the drawing so their boxes and fonts can be had without painting.
 * The face functions work on the caller's painter and put its state back. The QPixmap functions
 * need a running QGuiApplication, as Qt requires for pixmaps.
 */
#include "artwork.h"

#include "window_fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillmoor {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kPaleBlue(239, 244, 252);
const QColor kOrange(255, 128, 0);

// A quill: a curved vane with a dark shaft, the program's emblem.
void drawQuill(QPainter& painter, const QRectF& box) {
    // Points are fractions of the box. The vane starts near the bottom left, curves up to the top
    // right corner and returns to its starting point, so the outline is closed.
    QPainterPath vane;
    vane.moveTo(box.left() + box.width() * 0.15, box.bottom() - box.height() * 0.05);
    vane.cubicTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.3,
                 box.left() + box.width() * 0.6, box.top(), box.right(), box.top());
    vane.cubicTo(box.right() - box.width() * 0.1, box.top() + box.height() * 0.45,
                 box.left() + box.width() * 0.5, box.bottom() - box.height() * 0.3,
                 box.left() + box.width() * 0.15, box.bottom() - box.height() * 0.05);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOrange);
    painter.drawPath(vane);
    // The shaft is a sixteenth of the box wide but at least 1. In the 16-pixel icon the box is 12
    // wide, which gives 0.75 and so 1; in the 32-pixel icon it is 24 wide, which gives 1.5.
    painter.setPen(QPen(kNavy, qMax(1.0, box.width() / 16)));
    painter.drawLine(QPointF(box.left(), box.bottom()),
                     QPointF(box.right() - box.width() * 0.2, box.top() + box.height() * 0.2));
}

} // namespace

QPixmap backgroundPicture() {
    QPixmap picture(1024, 768);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 1024, 768);
    gradient.setColorAt(0, QColor(250, 252, 255));
    gradient.setColorAt(1, kPaleBlue.darker(106));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(QColor(220, 228, 244), 1));
    // Lines fall at 0, 24 and so on up to 744, which makes 32 of them.
    for (int y = 0; y < 768; y += 24)
        painter.drawLine(0, y, 1024, y);
    return picture;
}

std::vector<PictureText> makerLogoTexts(const QSize& size) {
    const qreal h = size.height();
    // A square as wide as the logo is high stays free on the left for the quill. At 223 x 61 the
    // name's box starts at 61, is 160 wide and 36.6 high, and ends 2 pixels before the right edge.
    const QRectF name(h, 0, size.width() - h - 2, h * 0.6);
    const QRectF line(h, h * 0.6, size.width() - h - 2, h * 0.4);
    auto font = [](qreal pixels, bool bold) {
        QFont face("Liberation Serif");
        // The cast drops the fraction: at height 61 the sizes are 21 (from 21.96) and 13 (from
        // 13.42).
        face.setPixelSize(static_cast<int>(pixels));
        face.setBold(bold);
        return face;
    };
    // The first text sits on the bottom of its box and the second hangs from the top of the next,
    // so they meet at 0.6 of the height whatever size the fitting picks.
    std::vector<PictureText> texts{
        {"Fernhollow", font(h * 0.36, true), name, Qt::AlignLeft | Qt::AlignBottom},
        {"Technologies", font(h * 0.22, false), line, Qt::AlignLeft | Qt::AlignTop},
    };
    // Fitted with the same text and flags that makerLogo draws with, so what is measured is what
    // is painted.
    for (auto& text : texts)
        text.font = fittedFont(text.font, text.text, text.box.toRect().size(), text.flags);
    return texts;
}

QPixmap makerLogo(const QSize& size) {
    QPixmap logo(size);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    drawQuill(painter, QRectF(4, 4, h - 8, h - 8));
    // drawQuill leaves its own pen and brush on the painter, so the text colour is set after it.
    painter.setPen(kNavy);
    for (const auto& text : makerLogoTexts(size)) {
        painter.setFont(text.font);
        painter.drawText(text.box, text.flags, text.text);
    }
    return logo;
}

QImage programIconImage(int side) {
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this fill the corners outside the rounded
    // square would show them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kPaleBlue);
    painter.setPen(kNavy);
    // The half-pixel offset centres the 1-wide outline on whole pixels, so the straight edges stay
    // sharp under antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side / 6.0, side / 6.0);
    drawQuill(painter, QRectF(side * 0.15, side * 0.1, side * 0.75, side * 0.8));
    return picture;
}

QIcon programIcon() {
    QIcon icon;
    // Each size is painted afresh instead of scaled down, which keeps the shaft at least a pixel
    // wide in the small one.
    for (const int side : {16, 32})
        icon.addPixmap(QPixmap::fromImage(programIconImage(side)));
    return icon;
}

namespace {

// One ring of a bevel: its top and left edges in one colour, bottom and right in the other.
void drawRing(QPainter& painter, const QRect& ring, const QColor& topLeft,
              const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(ring.topLeft(), ring.topRight());
    painter.drawLine(ring.topLeft(), ring.bottomLeft());
    // Drawn second, so the top right and bottom left corner pixels take this colour.
    painter.setPen(bottomRight);
    painter.drawLine(ring.bottomLeft(), ring.bottomRight());
    painter.drawLine(ring.topRight(), ring.bottomRight());
}

const QColor kLight(255, 255, 255);
const QColor kSoft(226, 232, 244);
const QColor kShadow(120, 128, 150);
const QColor kDark(40, 44, 64);

} // namespace

void drawButtonFace(QPainter& painter, const QRect& rect, const QPixmap& picture, bool pressed) {
    painter.save();
    // The picture may be larger than the button. The clip keeps it inside the button's rectangle.
    painter.setClipRect(rect);
    painter.drawPixmap(rect.topLeft(), picture);
    if (pressed)
        painter.fillRect(rect, QColor(0, 0, 64, 28));
    const QRect outer = rect.adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    // A pressed button swaps light and dark in both rings, so the light seems to fall into it
    // rather than onto it.
    if (pressed) {
        drawRing(painter, outer, kDark, kLight);
        drawRing(painter, inner, kShadow, kSoft);
    } else {
        drawRing(painter, outer, kLight, kDark);
        drawRing(painter, inner, kSoft, kShadow);
    }
    painter.restore();
}

void drawTabFace(QPainter& painter, const QRect& rect, const QPixmap& picture, bool selected) {
    painter.save();
    // A tab in the back stands lower and a little darker; the selected one runs into its page.
    const QRect face = selected ? rect : rect.adjusted(0, 2, 0, 0);
    painter.setClipRect(face);
    painter.drawPixmap(face.topLeft(), picture);
    if (!selected)
        painter.fillRect(face, QColor(0, 0, 64, 22));
    // A selected tab's sides run down to the last pixel row and it gets no bottom line below,
    // which leaves it open towards its page.
    const QRect edge = face.adjusted(0, 0, -1, selected ? 0 : -1);
    painter.setPen(kLight);
    painter.drawLine(edge.bottomLeft(), edge.topLeft() + QPoint(0, 2));
    painter.drawLine(edge.topLeft() + QPoint(2, 0), edge.topRight() - QPoint(2, 0));
    painter.setPen(kShadow);
    painter.drawLine(edge.topRight() + QPoint(0, 2), edge.bottomRight());
    painter.setPen(kDark);
    // Joins the two edges across the cut corner: the top line ends at (right - 2, top), this point
    // is (right - 1, top + 1), and the right line starts at (right, top + 2).
    painter.drawPoint(edge.topRight() + QPoint(-1, 1));
    if (!selected) {
        painter.setPen(kShadow);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    }
    painter.restore();
}

} // namespace quillmoor
