#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QTabBar>
#include <QTabWidget>

namespace quillmoor {

// A push button whose face is a picture, with its caption and access key over it.
class PictureButton : public QPushButton {
public:
    PictureButton(const QString& caption, QPixmap picture, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

// A tab strip of tabs of one size whose faces are a picture. The tab names are
// drawn by the window's header labels over the strip; the tabs' own texts stay
// for accessibility only.
class PictureTabBar : public QTabBar {
public:
    PictureTabBar(QPixmap picture, const QSize& tabSize);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QSize tabSize_;
};

// A tab control with a PictureTabBar.
class PictureTabWidget : public QTabWidget {
public:
    PictureTabWidget(QPixmap picture, const QSize& tabSize, QWidget* parent);
};

} // namespace quillmoor
