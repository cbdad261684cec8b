#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace quillmoor {

// A face the windows are laid out for, at its size; where the face is not
// installed, the Debian face that stands in for it is drawn instead.
QFont windowFont(const QString& face, double points, bool bold, bool italic = false);

// The font with its letters closer (down to 94%), then smaller, until the
// text, laid out with the QLabel/QPainter flags given, fits the room; a text
// that fits keeps the font as it is.
QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags = 0);

} // namespace quillmoor
