#include "panel_room.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace quillmoor {
namespace {

bool screenSized(const QWidget& window) {
    return (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

} // namespace

PanelRoom::PanelRoom(QMainWindow& window, QDockWidget& panel)
    : QObject(&panel), window_(window), panel_(panel) {
    tookRoom_ = takesRoom();
    freeWidth_ = window_.width();
    window_.installEventFilter(this);
    connect(&panel_, &QDockWidget::visibilityChanged, this, &PanelRoom::follow);
    connect(&panel_, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (!floating && !arranging_)
            floatedForRoom_ = false; // docked by the user: his choice from now on
        follow();
    });
}

void PanelRoom::open() {
    if (!panel_.isHidden()) {
        if (panel_.isFloating())
            panel_.raise();
        return;
    }
    arranging_ = true;
    // Floated for want of room last time: the screen may have room now.
    if (std::exchange(floatedForRoom_, false) && panel_.isFloating())
        panel_.setFloating(false);
    // Shown docked first: the window lays it out at once, so its width is known
    // before anything is drawn. A window narrower than the panel is widened by
    // that layout; what it had before counts.
    const QSize size = window_.size();
    const int right = window_.frameGeometry().right();
    panel_.show();
    if (!panel_.isFloating() && window_.isVisible()) {
        const int by = docked();
        if (roomToGrow(right, size.width(), by))
            grow(size.width(), by);
        else
            floatBeside(size);
    }
    tookRoom_ = takesRoom();
    if (!tookRoom_)
        freeWidth_ = window_.width();
    arranging_ = false;
}

void PanelRoom::close() {
    panel_.hide();
}

void PanelRoom::toggle() {
    if (panel_.isHidden())
        open();
    else
        close();
}

bool PanelRoom::eventFilter(QObject* watched, QEvent* event) {
    // Not while the docked panel lays the window out: a window narrower than
    // the panel is widened for it before the panel is told it is shown.
    if (watched == &window_ && event->type() == QEvent::Resize && !arranging_ && !takesRoom())
        freeWidth_ = window_.width();
    return QObject::eventFilter(watched, event);
}

bool PanelRoom::takesRoom() const {
    return !panel_.isHidden() && !panel_.isFloating();
}

int PanelRoom::docked() const {
    return panel_.width() +
           window_.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window_);
}

bool PanelRoom::roomToGrow(int right, int width, int by) const {
    const QScreen* screen = window_.screen();
    if (screen == nullptr || screenSized(window_) || width + by > window_.maximumWidth())
        return false;
    return right + by <= screen->availableGeometry().right();
}

void PanelRoom::grow(int width, int by) {
    widthBefore_ = width;
    grownBy_ = by;
    window_.resize(width + by, window_.height());
}

void PanelRoom::shrink() {
    const int by = std::exchange(grownBy_, 0);
    // Maximized meanwhile: its size is the screen's now.
    if (by == 0 || screenSized(window_))
        return;
    // Back by what it grew: the user's widening stays, and a window he
    // narrowed goes no narrower than it was before the panel.
    const int width = std::max(window_.width() - by, std::min(window_.width(), widthBefore_));
    letGoOfTheDockedMinimum();
    window_.resize(width, window_.height());
}

void PanelRoom::floatBeside(QSize size) {
    const int width = panel_.width();
    panel_.hide();
    panel_.setFloating(true);
    if (window_.size() != size) {
        letGoOfTheDockedMinimum();
        window_.resize(size);
    }
    // As tall as the window, and framed as it is until its own frame is known.
    const QRect frame = window_.frameGeometry();
    const QSize decoration = frame.size() - window_.size();
    const int height =
        std::max(1, std::min(window_.height(), screenArea().height() - decoration.height()));
    panel_.resize(width, height);
    panel_.move(beside(panel_.size() + decoration));
    // The keys stay with the window: the user may be typing into its pane.
    const bool active = window_.isActiveWindow();
    panel_.setAttribute(Qt::WA_ShowWithoutActivating);
    panel_.show();
    if (active)
        window_.activateWindow(); // where the platform activates what it shows regardless
    if (const QRect shown = panel_.frameGeometry(); shown.topLeft() != beside(shown.size()))
        panel_.move(beside(shown.size()));
    floatedForRoom_ = true;
}

void PanelRoom::letGoOfTheDockedMinimum() {
    // The layout sets the window's minimum size only when it next runs, and
    // learns that the panel is hidden only after the panel has said so.
    if (QLayout* layout = window_.layout()) {
        layout->invalidate();
        layout->activate();
    }
}

QRect PanelRoom::screenArea() const {
    const QScreen* screen = window_.screen();
    return screen != nullptr ? screen->availableGeometry() : window_.frameGeometry();
}

QPoint PanelRoom::beside(QSize outer) const {
    const QRect frame = window_.frameGeometry();
    const QRect screen = screenArea();
    // Beside the right edge, else the left; with room on neither, inside the
    // screen on the side with more of it.
    int x = frame.right() + 1;
    if (frame.right() + outer.width() > screen.right()) {
        if (frame.left() - outer.width() >= screen.left())
            x = frame.left() - outer.width();
        else if (screen.right() - frame.right() < frame.left() - screen.left())
            x = screen.left();
        else
            x = screen.right() + 1 - outer.width();
    }
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - outer.width()));
    const int y = std::clamp(frame.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - outer.height()));
    return {x, y};
}

// The panel docked, floated, shown or hidden other than by open(): the window
// grows by it where it has room, and gives back what it grew once the panel
// no longer takes room.
void PanelRoom::follow() {
    if (arranging_)
        return;
    const bool takes = takesRoom();
    if (takes == std::exchange(tookRoom_, takes))
        return;
    if (!takes)
        shrink();
    else if (const int by = docked();
             window_.isVisible() &&
             roomToGrow(window_.frameGeometry().right() - (window_.width() - freeWidth_),
                        freeWidth_, by))
        grow(freeWidth_, by);
}

} // namespace quillmoor
