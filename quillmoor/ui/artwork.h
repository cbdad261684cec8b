#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <vector>

class QPainter;

namespace quillmoor {

// The program's own pictures, drawn at start-up so no image files ship.
QPixmap backgroundPicture(); // 1024 x 768, behind the window and its panels
QPixmap
makerLogo(const QSize& size); // the maker's logo, 223 x 61 on the window, 269 x 86 on the splash
QIcon programIcon();          // 32 x 32 and 16 x 16
QImage programIconImage(int side); // the icon drawn at side x side, for any size

// A text drawn inside a picture, in its box with the QPainter flags given.
struct PictureText {
    QString text;
    QFont font;
    QRectF box;
    int flags;
};
// The logo's texts at that size, fitted to their boxes.
std::vector<PictureText> makerLogoTexts(const QSize& size);

// The faces of the buttons and tabs: the picture from their top-left corner,
// in a raised or pressed bevel, and a tab joined to its page when selected.
void drawButtonFace(QPainter& painter, const QRect& rect, const QPixmap& picture, bool pressed);
void drawTabFace(QPainter& painter, const QRect& rect, const QPixmap& picture, bool selected);

} // namespace quillmoor
