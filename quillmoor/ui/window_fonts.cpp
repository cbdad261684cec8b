#include "window_fonts.h"

#include <QFontMetrics>
#include <QStringList>

namespace quillmoor {
namespace {

// The stand-ins come from Debian's fonts-liberation, fonts-dejavu-core and
// -extra, and fonts-ebgaramond. Liberation Serif has the advance widths of Times New Roman
// and DejaVu Sans Mono the 0.6 em of Lucida Console; Tahoma, Verdana and
// Garamond have no metric twin, so the nearest in width and style stand in
// (DejaVu Sans Condensed is within 2% of Tahoma) and captions that still run
// long are fitted to their room.
const struct {
    const char* face;
    const char* standIn;
} kStandIns[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Tahoma", "DejaVu Sans Condensed"},
    {"Verdana", "DejaVu Sans"},
    {"Garamond", "EB Garamond 12"},
    {"Lucida Console", "DejaVu Sans Mono"},
};

constexpr double kStepPoints = 0.25;
constexpr double kSmallestPoints = 6;
constexpr int kSmallestPixels = 8;
constexpr qreal kTightestSpacing = 94; // per cent of the face's own letter spacing

// One step tighter: the letters a per cent closer down to the tightest spacing
// that still reads as the face, then one step smaller in the unit the font was
// sized in; false when nothing is left to take.
bool tighten(QFont& font) {
    const qreal spacing =
        font.letterSpacingType() == QFont::PercentageSpacing && font.letterSpacing() > 0
            ? font.letterSpacing()
            : 100;
    if (spacing > kTightestSpacing) {
        font.setLetterSpacing(QFont::PercentageSpacing, spacing - 1);
        return true;
    }
    if (font.pixelSize() > 0) {
        if (font.pixelSize() <= kSmallestPixels)
            return false;
        font.setPixelSize(font.pixelSize() - 1);
        return true;
    }
    if (font.pointSizeF() - kStepPoints < kSmallestPoints)
        return false;
    font.setPointSizeF(font.pointSizeF() - kStepPoints);
    return true;
}

} // namespace

QFont windowFont(const QString& face, double points, bool bold, bool italic) {
    QFont font;
    QStringList families{face};
    for (const auto& entry : kStandIns)
        if (face == QLatin1String(entry.face))
            families << entry.standIn;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont fittedFont(QFont font, const QString& text, const QSize& room, int flags) {
    auto fits = [&] {
        const QRect needed =
            QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, text);
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    while (!fits() && tighten(font)) {
    }
    return font;
}

} // namespace quillmoor
