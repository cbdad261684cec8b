#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace quillmoor::browser::testing {

// Stands in for the desktop's handler of a scheme (a mail program for
// mailto:): what the browser hands out to other programs lands here.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace quillmoor::browser::testing
