#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace quillmoor::testing {

// Pictures of the windows for a person to look at (layout regressions show
// there), saved as `name`.png in the folder QUILLMOOR_SCREENSHOTS names.
// False when no folder is named.
inline bool saveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("QUILLMOOR_SCREENSHOTS");
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return widget.grab().save(QDir(folder).filePath(name + ".png"));
}

} // namespace quillmoor::testing
