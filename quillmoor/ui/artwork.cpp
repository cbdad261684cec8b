#include "artwork.h"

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
    for (int y = 0; y < 768; y += 24)
        painter.drawLine(0, y, 1024, y);
    return picture;
}

QPixmap makerLogo(const QSize& size) {
    QPixmap logo(size);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    drawQuill(painter, QRectF(4, 4, h - 8, h - 8));
    QFont font("Liberation Serif");
    font.setBold(true);
    font.setPixelSize(static_cast<int>(h * 0.36));
    painter.setFont(font);
    painter.setPen(kNavy);
    painter.drawText(QRectF(h, 0, size.width() - h, h * 0.6), Qt::AlignLeft | Qt::AlignBottom,
                     "Fernhollow");
    font.setBold(false);
    font.setPixelSize(static_cast<int>(h * 0.22));
    painter.setFont(font);
    painter.drawText(QRectF(h, h * 0.6, size.width() - h, h * 0.4), Qt::AlignLeft | Qt::AlignTop,
                     "Technologies");
    return logo;
}

QIcon programIcon() {
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kPaleBlue);
        painter.setPen(kNavy);
        painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side / 6.0, side / 6.0);
        drawQuill(painter, QRectF(side * 0.15, side * 0.1, side * 0.75, side * 0.8));
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace quillmoor
