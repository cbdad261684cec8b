#include "page_evidence.h"

#include "quillmoor_web_page.h"
#include "web_browser_pane.h"

#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

namespace quillmoor::browser {

void savePageEvidence(WebBrowserPane& pane, const QString& picturePath, const QString& markupPath,
                      std::chrono::milliseconds limit,
                      std::function<void(const QStringList& problems)> done) {
    struct Pending {
        QStringList problems;
        std::function<void(const QStringList&)> done;
        bool finished = false;
    };
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    if (!pane.view()->grab().save(picturePath, "PNG"))
        pending->problems << "cannot write " + picturePath;

    auto finish = [pending](const QString& problem) {
        if (pending->finished)
            return;
        pending->finished = true;
        if (!problem.isEmpty())
            pending->problems << problem;
        pending->done(pending->problems);
    };
    QTimer::singleShot(
        limit, [finish, markupPath] { finish("the page gave no markup for " + markupPath); });
    pane.page()->toHtml([finish, markupPath](const QString& markup) {
        QFile file(markupPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(markup.toUtf8()) < 0)
            finish("cannot write " + markupPath);
        else
            finish({});
    });
}

} // namespace quillmoor::browser
