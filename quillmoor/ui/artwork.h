#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillmoor {

// The program's own pictures, drawn at start-up so no image files ship.
QPixmap backgroundPicture(); // 1024 x 768, behind the window and its panels
QPixmap
makerLogo(const QSize& size); // the maker's logo, 223 x 61 on the window, 269 x 86 on the splash
QIcon programIcon();          // 32 x 32 and 16 x 16

} // namespace quillmoor
