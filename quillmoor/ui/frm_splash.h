#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>

namespace quillmoor {

// The first window: the maker's logo and name and the product name. A key that
// produces a character, or a click on the frame's free area, closes it and
// calls `dismissed` once.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(std::function<void()> dismissed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();

    QFrame* Frame1;
    std::function<void()> dismissed_;
};

} // namespace quillmoor
