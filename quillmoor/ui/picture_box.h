#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace quillmoor {

// A container that draws its picture unscaled from the top-left corner.
class PictureBox : public QWidget {
public:
    PictureBox(QWidget* parent, QPixmap picture) : QWidget(parent), picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

// The rounded frame drawn around a panel of the data tab; clicks pass through.
class ShapeFrame : public QWidget {
public:
    explicit ShapeFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 192), 3));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
    }
};

} // namespace quillmoor
