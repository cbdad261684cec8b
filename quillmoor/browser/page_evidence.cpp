#include "page_evidence.h"

#include "quillmoor_web_page.h"
#include "web_browser_pane.h"

#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace quillmoor::browser {
namespace {

using namespace std::chrono_literals;

// The pane shows a page a frame or two after it loaded, and a picture taken at
// once shows the page before it. Two animation frames after this, the page
// has drawn itself; the pane's surface shows it once it has rendered again.
constexpr char kAskForFrames[] = "window.quillmoorFramesDrawn = false;"
                                 "requestAnimationFrame(() => requestAnimationFrame(() => {"
                                 "  window.quillmoorFramesDrawn = true; }));";
constexpr char kFramesDrawn[] = "window.quillmoorFramesDrawn === true";
constexpr auto kFrameLook = 10ms;
// A page that draws nothing (hidden, or a script that never yields) is
// pictured as the pane shows it after this.
constexpr auto kFrameLimit = 1s;
constexpr auto kRenderLimit = 100ms;

struct FrameWait {
    std::function<void()> then;
    bool over = false;
    std::function<void()> look;
    QMetaObject::Connection rendered;

    void finish() {
        if (over)
            return;
        over = true;
        look = nullptr; // it holds this
        QObject::disconnect(rendered);
        then();
    }
};

// Calls `then` once `view` shows what the page drew after the call, or at the limits.
void afterTheNextFrames(QPointer<QWebEngineView> view, std::function<void()> then) {
    auto wait = std::make_shared<FrameWait>();
    wait->then = std::move(then);
    QTimer::singleShot(kFrameLimit, [wait] { wait->finish(); });
    const auto drawn = [wait, view] {
        // QWebEngineView draws on a Qt Quick surface of its own.
        auto* surface = view ? view->findChild<QQuickWidget*>() : nullptr;
        if (!surface || !surface->quickWindow()) {
            wait->finish();
            return;
        }
        wait->rendered = QObject::connect(
            surface->quickWindow(), &QQuickWindow::afterRendering, surface,
            [wait] { wait->finish(); }, Qt::QueuedConnection);
        QTimer::singleShot(kRenderLimit, [wait] { wait->finish(); });
    };
    wait->look = [wait, view, drawn] {
        if (wait->over)
            return;
        if (!view) {
            wait->finish();
            return;
        }
        view->page()->runJavaScript(kFramesDrawn, QWebEngineScript::ApplicationWorld,
                                    [wait, drawn](const QVariant& done) {
                                        if (wait->over)
                                            return;
                                        if (done.toBool())
                                            drawn();
                                        else
                                            QTimer::singleShot(kFrameLook, [wait] {
                                                if (wait->look)
                                                    wait->look();
                                            });
                                    });
    };
    view->page()->runJavaScript(kAskForFrames, QWebEngineScript::ApplicationWorld,
                                [wait](const QVariant&) {
                                    if (wait->look)
                                        wait->look();
                                });
}

} // namespace

void savePageEvidence(WebBrowserPane& pane, const QString& picturePath, const QString& markupPath,
                      std::chrono::milliseconds limit,
                      std::function<void(const QStringList& problems)> done) {
    struct Pending {
        QStringList problems;
        std::function<void(const QStringList&)> done;
        bool pictured = false;
        bool markupOver = false;
    };
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    // Told once both are over.
    auto tell = [pending] {
        if (pending->pictured && pending->markupOver)
            pending->done(pending->problems);
    };
    auto markupEnds = [pending, tell](const QString& problem) {
        pending->markupOver = true;
        if (!problem.isEmpty())
            pending->problems << problem;
        tell();
    };
    auto writeMarkup = [markupPath](const QByteArray& markup) {
        QFile file(markupPath);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(markup) >= 0;
    };
    QTimer::singleShot(limit, [pending, markupEnds, writeMarkup, markupPath, limit] {
        if (pending->markupOver)
            return;
        // A page whose script never yields gives nothing: the file says so.
        const QByteArray note = "<!-- the page gave no markup within " +
                                QByteArray::number(static_cast<qint64>(limit.count())) +
                                " ms -->\n";
        markupEnds(writeMarkup(note)
                       ? QString("the page gave no markup; ") + markupPath + " says so"
                       : "cannot write " + markupPath);
    });
    // The markup as the page came, the picture once it is drawn.
    pane.page()->toHtml([pending, markupEnds, writeMarkup, markupPath](const QString& markup) {
        if (pending->markupOver)
            return; // too late: the note stands
        markupEnds(writeMarkup(markup.toUtf8()) ? QString() : "cannot write " + markupPath);
    });
    const QPointer<QWebEngineView> view(pane.view());
    afterTheNextFrames(view, [pending, tell, view, picturePath] {
        pending->pictured = true;
        if (!view)
            pending->problems << "the pane went away before its picture";
        else if (!view->grab().save(picturePath, "PNG"))
            pending->problems << "cannot write " + picturePath;
        tell();
    });
}

} // namespace quillmoor::browser
