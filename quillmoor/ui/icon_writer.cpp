// Writes the program's icon into an icon theme folder at the theme's usual
// sizes, so the desktop entry's icon is the one the window shows, drawn by the
// same code: quillmoor-icon-writer DIR ID writes DIR/NxN/apps/ID.png.
#include "artwork.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quillmoor-icon-writer THEME_DIR ICON_ID\n", stderr);
        return 2;
    }
    const QString themeDir = QString::fromLocal8Bit(argv[1]);
    const QString id = QString::fromLocal8Bit(argv[2]);
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(themeDir).arg(side);
        const QString file = QString("%1/%2.png").arg(folder, id);
        if (!QDir().mkpath(folder) || !quillmoor::programIconImage(side).save(file, "PNG")) {
            std::fprintf(stderr, "quillmoor-icon-writer: cannot write %s\n",
                         file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
