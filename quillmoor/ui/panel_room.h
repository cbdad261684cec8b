#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QDockWidget;
class QMainWindow;

namespace quillmoor {

// The room a side panel of the window takes. Opened, it widens the window by
// the panel where the window's screen has room, so the central widget keeps
// its width; where it has none (maximized, full screen, or the window would
// leave the screen) the panel floats beside the window instead. Closed, the
// window gives back what it took. The panel docked or floated by the user is
// followed the same way.
class PanelRoom final : public QObject {
    Q_OBJECT
public:
    PanelRoom(QMainWindow& window, QDockWidget& panel);

    void open();
    void close();
    void toggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takesRoom() const;
    // What the docked panel takes from the central widget: itself and the separator.
    int docked() const;
    // Room on the screen for a window of `width` whose frame ends at `right` to grow by `by`.
    bool roomToGrow(int right, int width, int by) const;
    void grow(int width, int by);
    void shrink();
    // Floats the panel beside the window, back at `size` if the docked panel widened it.
    void floatBeside(QSize size);
    void letGoOfTheDockedMinimum();
    QRect screenArea() const;
    // Where a panel's frame of `outer` size goes beside the window.
    QPoint beside(QSize outer) const;
    void follow();

    QMainWindow& window_;
    QDockWidget& panel_;
    bool arranging_ = false;
    bool tookRoom_ = false;
    bool floatedForRoom_ = false;
    int grownBy_ = 0;
    int widthBefore_ = 0;
    // The window's width while the panel takes none of it.
    int freeWidth_ = 0;
};

} // namespace quillmoor
