/*
 * Saves a picture of the pane at once, then lets the page's markup and a timer race for the markup
 * file. Whichever comes first writes the file and reports through done; the other finds the
 * finished flag set and does nothing. Both callbacks share one Pending, which lives until the last
 * of them is gone.
 */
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
    // A failed picture is only noted; the markup is still fetched, so done can receive two
    // problems.
    if (!pane.view()->grab().save(picturePath, "PNG"))
        pending->problems << "cannot write " + picturePath;

    auto finish = [pending](const QString& problem) {
        // Set before done runs, so the losing callback stays out even if done spins an event loop.
        pending->finished = true;
        if (!problem.isEmpty())
            pending->problems << problem;
        pending->done(pending->problems);
    };
    auto writeMarkup = [markupPath](const QByteArray& markup) {
        QFile file(markupPath);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(markup) >= 0;
    };
    // The lambda does not capture pane, so it can run after the pane is gone.
    QTimer::singleShot(limit, [pending, finish, writeMarkup, markupPath, limit] {
        if (pending->finished)
            return;
        // A page whose script never yields gives nothing: the file says so.
        const QByteArray note = "<!-- the page gave no markup within " +
                                QByteArray::number(static_cast<qint64>(limit.count())) +
                                " ms -->\n";
        finish(writeMarkup(note) ? QString("the page gave no markup; ") + markupPath + " says so"
                                 : "cannot write " + markupPath);
    });
    pane.page()->toHtml([pending, finish, writeMarkup, markupPath](const QString& markup) {
        if (pending->finished)
            return; // too late: the note stands
        finish(writeMarkup(markup.toUtf8()) ? QString() : "cannot write " + markupPath);
    });
}

} // namespace quillmoor::browser
