#include "web_browser_pane.h"

#include "browser_log.h"
#include "input_reader.h"

#include "trace/time_trace.h"

#include "page_script.h"
#include "quillmoor_web_page.h"
#include "snapshot_document.h"
#include "snapshot_reader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <csignal>
#include <exception>
#include <utility>

namespace quillmoor::browser {
namespace {

constexpr std::chrono::milliseconds kSnapshotTimeout{10000};
// Past this the next load goes ahead even if the ended renderer was not reported gone.
constexpr std::chrono::milliseconds kRendererEndWait{3000};
// Past this a file choice that never changed its input counts as done.
constexpr std::chrono::milliseconds kUploadWait{10000};
// How soon a page that works by script is read again.
constexpr std::chrono::milliseconds kLookInterval{100};
// When the file input is first clicked, and how soon a click that opened no
// chooser is sent again (slower than a double-click, which opens none).
constexpr std::chrono::milliseconds kFirstClick{50};
constexpr std::chrono::milliseconds kClickAgain{450};

const char* rendererEndWords(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
    case QWebEnginePage::AbnormalTerminationStatus:
        return "ended abnormally";
    case QWebEnginePage::CrashedTerminationStatus:
        return "crashed";
    case QWebEnginePage::KilledTerminationStatus:
        return "was killed";
    case QWebEnginePage::NormalTerminationStatus:
        break;
    }
    return "ended";
}

struct BatchAnswer {
    int applied = 0;
    int skipped = 0;
    bool leavingPage = false;
    // The page point of the file input to click, for a file choice.
    std::optional<QPointF> upload = std::nullopt;
};

// The batch's `[applied, skipped, leaving, upload]`; with no answer none of
// `sent` counts as done, and the pane hears of any navigation from the browser.
BatchAnswer batchAnswer(const QVariant& result, int sent) {
    const QVariantList answer = result.toList();
    if (answer.size() != 4)
        return {0, sent, false};
    BatchAnswer read{answer.at(0).toInt(), answer.at(1).toInt(), answer.at(2).toBool()};
    const QVariantList point = answer.at(3).toList();
    if (point.size() == 2)
        read.upload = QPointF(point.at(0).toDouble(), point.at(1).toDouble());
    return read;
}

bool isFileChoice(const PageAction& action) {
    return action.kind == PageAction::Kind::ChooseFile ||
           action.kind == PageAction::Kind::ChooseFiles;
}

// The files a choice names, as absolute paths; none unless every one is an
// existing regular file.
QStringList usableFiles(const PageAction& action) {
    const std::vector<std::string> paths = action.kind == PageAction::Kind::ChooseFiles
                                               ? action.files
                                               : std::vector<std::string>{action.value};
    QStringList files;
    for (const std::string& path : paths) {
        const QFileInfo file(QString::fromStdString(path));
        if (!file.isFile())
            return {};
        files.append(file.absoluteFilePath());
    }
    return files;
}

} // namespace

WebBrowserPane::WebBrowserPane(QWidget* parent, std::unique_ptr<BrowserProfiles> profiles)
    : QWidget(parent),
      profiles_(profiles ? std::move(profiles) : std::make_unique<BrowserProfiles>()),
      outbox_(std::make_shared<Outbox>()), alive_(std::make_shared<char>()) {
    view_ = new QWebEngineView(this);
    page_ = makePage(profiles_->profile({}));
    view_->setPage(page_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    snapshotTimer_.setSingleShot(true);
    snapshotTimer_.setInterval(kSnapshotTimeout);
    connect(&snapshotTimer_, &QTimer::timeout, this,
            [this] { onSnapshot(awaitedGeneration_, QByteArray(), false); });

    outbox_->recorded = [this] { actionRecorded(); };

    rendererTimer_.setSingleShot(true);
    rendererTimer_.setInterval(kRendererEndWait);
    connect(&rendererTimer_, &QTimer::timeout, this, [this] { rendererGone(); });

    uploadTimer_.setSingleShot(true);
    uploadTimer_.setInterval(kUploadWait);
    connect(&uploadTimer_, &QTimer::timeout, this, [this] { uploadEnded(false); });
    // For about 3 s.
    uploadClickAgain_.setInterval(kClickAgain);
    connect(&uploadClickAgain_, &QTimer::timeout, this, [this] {
        if (!upload_ || !page_->fileChoiceArmed() || --upload_->clicksLeft < 0) {
            uploadClickAgain_.stop();
            return;
        }
        clickAt(upload_->point);
    });

    lookTimer_.setSingleShot(true);
    lookTimer_.setInterval(kLookInterval);
    connect(&lookTimer_, &QTimer::timeout, this, [this] { look(); });
}

QuillmoorWebPage* WebBrowserPane::makePage(QWebEngineProfile* profile) {
    // Parented to the view so that it goes before the profiles.
    auto* page = new QuillmoorWebPage(profile, view_);
    setUnarmedFileChooser(*page);
    connect(page, &QuillmoorWebPage::documentCompleted, this, &WebBrowserPane::onDocumentCompleted);
    // Also the page's own navigations: links, forms, scripts, redirects.
    connect(page, &QuillmoorWebPage::leaving, this, [this] { sequencer_.pageLeft(); });
    connect(page, &QuillmoorWebPage::topDocumentCreated, this, [this] { sequencer_.pageShown(); });
    connect(page, &QWebEnginePage::loadFinished, this, [this] { sequencer_.pageShown(); });
    connect(page, &QWebEnginePage::loadStarted, this, [] { trace::mark("load started"); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (rendererEnding_) {
                    rendererGone();
                    return;
                }
                if (status != QWebEnginePage::NormalTerminationStatus)
                    qCWarning(browserLog).noquote()
                        << "the page's renderer" << rendererEndWords(status) << "(exit code"
                        << exitCode << "): the page is blank until the next one loads";
            });
    connect(page, &QuillmoorWebPage::fileChoiceSubmitted, this, &WebBrowserPane::uploadEnded);
    connect(page, &QuillmoorWebPage::userInputReported, this, [this](const QByteArray& json) {
        if (!inputHandler_)
            return;
        if (const auto input = readUserInput(json))
            inputHandler_(*input);
    });
    page->setRecording(static_cast<bool>(inputHandler_));
    return page;
}

WebBrowserPane::~WebBrowserPane() {
    alive_.reset();
    outbox_.reset();
    // The page may still signal while it goes; this pane must be whole then.
    disconnect(page_, nullptr, this, nullptr);
    delete view_;
}

void WebBrowserPane::setCompletionHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

void WebBrowserPane::setLookHandler(std::function<void()> handler) {
    lookHandler_ = std::move(handler);
}

void WebBrowserPane::setRecording(std::function<void(const UserInput&)> handler) {
    inputHandler_ = std::move(handler);
    page_->setRecording(static_cast<bool>(inputHandler_));
}

void WebBrowserPane::lookAgain() {
    lookWanted_ = sequencer_.page();
    lookTimer_.start();
}

void WebBrowserPane::look() {
    if (!lookWanted_)
        return;
    // A new page brings its own completion.
    if (*lookWanted_ != sequencer_.page() || sequencer_.leaving()) {
        lookWanted_.reset();
        return;
    }
    if (busyForALook()) {
        lookTimer_.start();
        return;
    }
    const std::uint64_t page = *std::exchange(lookWanted_, std::nullopt);
    const std::uint64_t generation = ++generation_;
    askSnapshot(generation, [this, generation, page](const QByteArray& json) {
        onLook(page, generation, json);
    });
}

bool WebBrowserPane::busyForALook() const {
    // After the page's answer to what was sent, and never in another's step.
    return inStep_ || awaited_ || upload_ || sequencer_.running() || sequencer_.answering() ||
           sequencer_.waiting() > 0 || rendererEnding_;
}

void WebBrowserPane::askSnapshot(std::uint64_t generation,
                                 std::function<void(const QByteArray&)> then) {
    std::weak_ptr<char> alive = alive_;
    page_->runJavaScript(snapshotScript(generation), QWebEngineScript::ApplicationWorld,
                         [this, alive, then = std::move(then)](const QVariant& result) {
                             if (alive.expired())
                                 return;
                             QMetaObject::invokeMethod(
                                 this, [then, json = result.toString().toUtf8()] { then(json); },
                                 Qt::QueuedConnection);
                         });
}

void WebBrowserPane::onLook(std::uint64_t page, std::uint64_t generation, const QByteArray& json) {
    if (page != sequencer_.page())
        return;
    // Something else came first: the look is asked for again.
    if (busyForALook()) {
        lookAgain();
        return;
    }
    std::optional<Snapshot> snapshot = readSnapshot(json);
    if (!snapshot || snapshot->generation != generation) {
        lookAgain();
        return;
    }
    latestGeneration_ = generation;
    completingTop_ = true;
    runHandler(lookHandler_,
               std::make_shared<SnapshotDocument>(std::move(*snapshot), actionSink()));
    completingTop_ = false;
    startNextStep();
}

void WebBrowserPane::navigate(const std::string& address) {
    const QUrl target = QUrl::fromUserInput(QString::fromStdString(address));
    if (!target.isValid()) {
        qCWarning(browserLog) << "the browser pane was given no address:"
                              << QString::fromStdString(address);
        return;
    }
    leavePage([this, target] { page_->load(target); });
}

std::shared_ptr<Document> WebBrowserPane::document() {
    if (!current_)
        current_ = std::make_shared<EmptyDocument>();
    return current_;
}

void WebBrowserPane::reload() {
    leavePage([this] { page_->triggerAction(QWebEnginePage::Reload); });
}

bool WebBrowserPane::containsFocus() const {
    // The window's focus widget, not the application's: the pane keeps focus
    // while another window is in front, as the window's active control does.
    const QWidget* focused = window()->focusWidget();
    if (focused == nullptr)
        return false;
    return focused == view_ || focused == view_->focusProxy() || view_->isAncestorOf(focused);
}

void WebBrowserPane::giveFocus() {
    view_->setFocus(Qt::OtherFocusReason);
}

QUrl WebBrowserPane::currentUrl() const {
    return page_->url();
}

void WebBrowserPane::setSnapshotTimeout(std::chrono::milliseconds timeout) {
    snapshotTimer_.setInterval(timeout);
}

void WebBrowserPane::setUnattended(bool unattended) {
    unattended_ = unattended;
    setUnarmedFileChooser(*page_);
}

void WebBrowserPane::setUnarmedFileChooser(QuillmoorWebPage& page) const {
    page.setUnarmedFileChooser(unattended_ ? QuillmoorWebPage::UnarmedFileChooser::NoFiles
                                           : QuillmoorWebPage::UnarmedFileChooser::Dialog);
}

void WebBrowserPane::onDocumentCompleted(const QString& frameAddress, const QByteArray& snapshot,
                                         bool topLevel) {
    trace::mark(topLevel ? "page complete" : "frame complete");
    // A page that came by itself: what the page before held is moot.
    if (topLevel && std::exchange(actionsHeld_, false))
        pendingLoad_ = {};
    sequencer_.arrived(frameAddress.toStdString(), snapshot.toStdString(), topLevel);
    startNextStep();
}

void WebBrowserPane::startNextStep() {
    std::optional<Completion> next = sequencer_.begin();
    if (!next)
        return;
    awaited_ = std::move(next);
    awaitedGeneration_ = ++generation_;
    const std::uint64_t generation = awaitedGeneration_;
    // The step runs from the toolkit's own event loop, not inside the
    // browser's callback: a step that waits (a message box) would otherwise
    // hold up every browser event until it returns.
    if (!awaited_->carriedSnapshot.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, carried = std::exchange(awaited_->carriedSnapshot, {})] {
                onSnapshot(
                    generation,
                    QByteArray::fromRawData(carried.data(), static_cast<qsizetype>(carried.size())),
                    true);
            },
            Qt::QueuedConnection);
        return;
    }
    snapshotTimer_.start();
    askSnapshot(generation, [this, generation](const QByteArray& json) {
        onSnapshot(generation, json, false);
    });
}

void WebBrowserPane::onSnapshot(std::uint64_t generation, const QByteArray& json, bool carried) {
    // A result after its timeout, or from before the pane's last reset.
    if (!awaited_ || generation != awaitedGeneration_)
        return;
    snapshotTimer_.stop();
    const Completion completion = std::move(*awaited_);
    awaited_.reset();

    if (sequencer_.current(completion)) {
        std::optional<Snapshot> snapshot = readSnapshot(json);
        // A carried snapshot has its document's own token, which its actions name.
        if (!snapshot || (!carried && snapshot->generation != generation)) {
            // The document still completed; the step sees it without elements.
            snapshot = Snapshot{};
            snapshot->generation = generation;
        }
        latestGeneration_ = snapshot->generation;
        runStep(completion, std::make_shared<SnapshotDocument>(std::move(*snapshot), actionSink()));
    }
    sequencer_.end();
    startNextStep();
}

ActionSink WebBrowserPane::actionSink() {
    std::weak_ptr<Outbox> outbox = outbox_;
    return [outbox](PageAction action) {
        if (const auto box = outbox.lock()) {
            box->actions.push_back(std::move(action));
            if (box->recorded)
                box->recorded();
        }
    };
}

void WebBrowserPane::runStep(const Completion& completion, std::shared_ptr<Document> document) {
    completingFrame_ = QString::fromStdString(completion.frameAddress);
    completingTop_ = completion.topLevel;
    runHandler(handler_, std::move(document));
    completingTop_ = false;
    completingFrame_.clear();
}

void WebBrowserPane::runHandler(const std::function<void()>& handler,
                                std::shared_ptr<Document> document) {
    current_ = std::move(document);
    inStep_ = true;
    if (handler) {
        // An exception must not unwind through the toolkit's event loop.
        try {
            handler();
        } catch (const std::exception& error) {
            qCWarning(browserLog) << "a step failed inside the browser pane:" << error.what();
        } catch (...) {
            qCWarning(browserLog) << "a step failed inside the browser pane";
        }
    }
    inStep_ = false;
    sendActions();
    loadIfFree();
}

void WebBrowserPane::loadIfFree() {
    if (pendingLoad_ && !inStep_ && !rendererEnding_ && !actionsHeld_)
        std::exchange(pendingLoad_, {})();
}

void WebBrowserPane::leavePage(std::function<void()> load) {
    sequencer_.pageLeft();
    // From inside a step the load waits for the step's batch, so the batch
    // acts on the page the step read; after an abandoned page, for its renderer to go.
    if (inStep_ || rendererEnding_ || actionsHeld_)
        pendingLoad_ = std::move(load);
    else
        load();
}

void WebBrowserPane::abandonPage() {
    const qint64 renderer = page_->renderProcessPid();
    if (renderer <= 0 || rendererEnding_)
        return;
    sequencer_.pageLeft();
    rendererEnding_ = true;
    rendererTimer_.start();
    ::kill(static_cast<pid_t>(renderer), SIGKILL);
}

bool WebBrowserPane::useAccount(const std::string& account) {
    QWebEngineProfile* profile = profiles_->profile(account);
    if (profile == page_->profile())
        return false;
    dropPage();
    QuillmoorWebPage* left = std::exchange(page_, makePage(profile));
    disconnect(left, nullptr, this, nullptr);
    view_->setPage(page_);
    // Not now: this may run inside one of its own callbacks.
    left->deleteLater();
    return true;
}

void WebBrowserPane::dropPage() {
    sequencer_.pageLeft();
    // A snapshot asked of the page left would never end the step it waits for.
    if (awaited_) {
        awaited_.reset();
        snapshotTimer_.stop();
        sequencer_.end();
    }
    // No snapshot bears this yet: actions on the page left go nowhere.
    latestGeneration_ = ++generation_;
    pendingLoad_ = {};
    // The next page's renderer is another process: nothing to wait for.
    rendererEnding_ = false;
    rendererTimer_.stop();
    upload_.reset();
    uploadTimer_.stop();
    uploadClickAgain_.stop();
    lookWanted_.reset();
}

void WebBrowserPane::rendererGone() {
    if (!rendererEnding_)
        return;
    rendererEnding_ = false;
    rendererTimer_.stop();
    loadIfFree();
}

void WebBrowserPane::actionRecorded() {
    // Inside a step the batch goes when the step ends; outside, actions of
    // one turn of the event loop share a batch.
    if (inStep_ || sendQueued_)
        return;
    sendQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            sendQueued_ = false;
            sendActions();
        },
        Qt::QueuedConnection);
}

std::function<void()> WebBrowserPane::holdActions() {
    actionsHeld_ = true;
    std::weak_ptr<char> alive = alive_;
    return [this, alive, hold = ++actionHolds_] {
        if (alive.expired() || hold != actionHolds_ || !actionsHeld_)
            return;
        actionsHeld_ = false;
        sendActions();
        loadIfFree();
    };
}

void WebBrowserPane::sendActions() {
    if (actionsHeld_ || outbox_->actions.empty())
        return;
    std::vector<PageAction> actions = std::exchange(outbox_->actions, {});
    // The page keeps a carried snapshot beside the last one asked for, so the
    // pane itself refuses actions on any but the snapshot the last step read.
    const int stale =
        static_cast<int>(std::erase_if(
            actions,
            [this](const PageAction& action) { return action.generation != latestGeneration_; })) +
        armFileChoice(actions);
    std::weak_ptr<char> alive = alive_;
    if (actions.empty()) {
        QMetaObject::invokeMethod(
            this, [this, stale] { Q_EMIT actionsApplied(0, stale); }, Qt::QueuedConnection);
        return;
    }
    // A form is sent a moment after its button is clicked, and the browser
    // tells of the navigation later still: the page's own answer is the first
    // word that a step has left the page, so no step runs before it.
    const std::uint64_t page = sequencer_.actionsSent();
    const int sent = static_cast<int>(actions.size());
    trace::mark("actions sent");
    const QPointer<QuillmoorWebPage> target = page_;
    page_->runJavaScript(
        actionBatchScript(actions, page_->completionTag()), QWebEngineScript::ApplicationWorld,
        [this, alive, sent, stale, page, target](const QVariant& result) {
            // Or the page was replaced, and its batch with it.
            if (alive.expired() || target != page_)
                return;
            const BatchAnswer answer = batchAnswer(result, sent);
            trace::mark(answer.leavingPage ? "actions answered, leaving" : "actions answered");
            if (answer.upload) {
                // Answered when the choice has sent its form.
                upload_ = PendingUpload{
                    .page = page, .leavingPage = answer.leavingPage, .point = *answer.upload};
                uploadTimer_.start();
                // The first click once the page has drawn the input where it
                // scrolled it; then again, slower than a double-click.
                uploadClickAgain_.start();
                QTimer::singleShot(kFirstClick, this, [this] {
                    if (upload_ && page_->fileChoiceArmed())
                        clickAt(upload_->point);
                });
            } else {
                page_->disarmFileChoice();
                sequencer_.actionsDone(page, answer.leavingPage);
            }
            Q_EMIT actionsApplied(answer.applied, answer.skipped + stale);
            if (!alive.expired())
                startNextStep();
        });
}

int WebBrowserPane::armFileChoice(std::vector<PageAction>& actions) {
    const auto first = std::find_if(actions.begin(), actions.end(), isFileChoice);
    if (first == actions.end())
        return 0;
    // Only existing regular files are ever given to the page; one choice per batch.
    const QStringList files = usableFiles(*first);
    const bool usable = !files.isEmpty();
    if (usable)
        page_->armFileChoice(files);
    const auto dropped = std::remove_if(usable ? first + 1 : first, actions.end(), isFileChoice);
    const auto count = static_cast<int>(actions.end() - dropped);
    actions.erase(dropped, actions.end());
    return count;
}

void WebBrowserPane::clickAt(const QPointF& pagePoint) {
    QWidget* surface = view_->focusProxy();
    if (surface == nullptr)
        return;
    const QPointF point = pagePoint * page_->zoomFactor();
    const QPointF global = surface->mapToGlobal(point);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, point, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    }
}

void WebBrowserPane::uploadEnded(bool leavingPage) {
    if (!upload_)
        return;
    uploadTimer_.stop();
    uploadClickAgain_.stop();
    page_->disarmFileChoice();
    const PendingUpload upload = *std::exchange(upload_, std::nullopt);
    sequencer_.actionsDone(upload.page, upload.leavingPage || leavingPage);
    startNextStep();
}

} // namespace quillmoor::browser
