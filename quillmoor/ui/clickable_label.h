#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace quillmoor {

// A label that reports clicks: the header labels and the maker's logo.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            emit clicked();
        QLabel::mousePressEvent(event);
    }
};

} // namespace quillmoor
