#pragma once

#include "browser_pane.h"
#include "browser_profiles.h"
#include "completion_sequencer.h"
#include "page_action.h"
#include "user_input.h"

#include <QPointF>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QWebEngineView;

namespace quillmoor::browser {

class QuillmoorWebPage;

// The browser pane of the main window. Every document that finishes loading,
// a frame's as well as the top-level page's, runs the completion handler once,
// one at a time and in arrival order. During the handler document() is a
// snapshot of the top-level document; what the handler sets and clicks on it
// reaches the page in one batch when the handler returns, and a navigation it
// asks for starts after that batch.
//
// The main window passes the pane to the posting engine as its BrowserPane,
// sets the engine's onDocumentComplete as the completion handler, answers
// "browser pane is active" with containsFocus(), and on F5 calls reload()
// besides telling the engine. The handler must not delete the pane.
class WebBrowserPane final : public QWidget, public BrowserPane {
    Q_OBJECT
public:
    // Without profiles the pane's are off the record: nothing (cookies
    // included) outlives the program. It starts on the user's own.
    explicit WebBrowserPane(QWidget* parent = nullptr,
                            std::unique_ptr<BrowserProfiles> profiles = nullptr);
    ~WebBrowserPane() override;

    void setCompletionHandler(std::function<void()> handler);
    // Runs on each reading of the page that lookAgain asked for.
    void setLookHandler(std::function<void()> handler);
    // While recording, each input event of the user's goes to `handler`, from
    // the next page on.
    void setRecording(std::function<void(const UserInput&)> handler);
    bool recording() const { return static_cast<bool>(inputHandler_); }

    // Loads the address in the whole pane; completions still waiting from the
    // page being left are dropped. An address without a scheme is read as a
    // web address.
    void navigate(const std::string& address) override;
    std::shared_ptr<Document> document() override;
    std::string address() const override { return currentUrl().toString().toStdString(); }
    // Ends the page's renderer process; the next load waits until it has gone
    // (a renderer stuck in a script would hold that load forever).
    void abandonPage() override;
    bool completingTopPage() const override { return completingTop_; }
    void lookAgain() override;
    // A page's profile is fixed: another account's means a new page, and
    // everything the old one had waiting or running is dropped with it.
    bool useAccount(const std::string& account) override;

    void reload();
    // True when the view, or the widget it forwards focus to, has the window's
    // keyboard focus.
    bool containsFocus() const;
    void giveFocus();

    QUrl currentUrl() const;
    // The frame document whose completion the handler is running for; empty
    // outside the handler.
    QString completingFrame() const { return completingFrame_; }
    // How long a snapshot may take before its completion runs on an empty
    // document (a renderer that died or hangs answers nothing). 10 s unless set.
    void setSnapshotTimeout(std::chrono::milliseconds timeout);
    // Unattended, a file chooser no step armed (the page's own, or a click in
    // the window) gets no files; otherwise the toolkit's dialog asks the user.
    void setUnattended(bool unattended);

    QWebEngineView* view() const { return view_; }
    QuillmoorWebPage* page() const { return page_; }

    // The next action batch, and a load a step asks for, wait until the
    // returned call: a rehearsal keeps a page as it came before anything
    // changes it. A page that completes meanwhile drops them.
    std::function<void()> holdActions();

Q_SIGNALS:
    // After each batch the page ran: actions done, and actions skipped because
    // their snapshot was no longer the page's latest or their element failed.
    void actionsApplied(int applied, int skipped);

private:
    struct Outbox {
        std::vector<PageAction> actions;
        std::function<void()> recorded;
    };

    QuillmoorWebPage* makePage(QWebEngineProfile* profile);
    void dropPage();
    void setUnarmedFileChooser(QuillmoorWebPage& page) const;
    void onDocumentCompleted(const QString& frameAddress, const QByteArray& snapshot,
                             bool topLevel);
    // The page is read again for the look handler, once nothing else is under way.
    void look();
    void onLook(std::uint64_t page, std::uint64_t generation, const QByteArray& json);
    // A step, a batch's answer or a completion is under way: a look waits.
    bool busyForALook() const;
    // The page's snapshot under `generation`, handed to `then` from the
    // toolkit's own event loop (a step that waits must not hold up the browser).
    void askSnapshot(std::uint64_t generation, std::function<void(const QByteArray&)> then);
    void startNextStep();
    // `carried`: the snapshot came with the completion instead of being asked for.
    void onSnapshot(std::uint64_t generation, const QByteArray& json, bool carried);
    void runStep(const Completion& completion, std::shared_ptr<Document> document);
    // Runs `handler` on `document`, then sends what it did in one batch.
    void runHandler(const std::function<void()>& handler, std::shared_ptr<Document> document);
    // Where a step's actions go until its batch is sent.
    ActionSink actionSink();
    void leavePage(std::function<void()> load);
    // The load a step asked for, once no step, ending renderer or hold is in its way.
    void loadIfFree();
    void rendererGone();
    void actionRecorded();
    void sendActions();
    // Arms the batch's file choice, dropping file choices it cannot answer.
    // Gives how many it dropped.
    int armFileChoice(std::vector<PageAction>& actions);
    // A real click at the input's point: only a user's gesture opens a chooser.
    void clickAt(const QPointF& pagePoint);
    void uploadEnded(bool leavingPage);

    // The destructor deletes the view, with every page on these profiles, first.
    std::unique_ptr<BrowserProfiles> profiles_;
    QWebEngineView* view_ = nullptr;
    QuillmoorWebPage* page_ = nullptr;
    bool unattended_ = false;
    std::function<void()> handler_;
    std::function<void()> lookHandler_;
    std::function<void(const UserInput&)> inputHandler_;
    bool completingTop_ = false;
    // A look asked for on this page (CompletionSequencer::page), and its timer.
    std::optional<std::uint64_t> lookWanted_;
    QTimer lookTimer_;
    CompletionSequencer sequencer_;
    std::shared_ptr<Document> current_;
    std::shared_ptr<Outbox> outbox_;
    // Expires first in the destructor: late script results find nobody home.
    std::shared_ptr<char> alive_;

    std::uint64_t generation_ = 0;
    std::uint64_t awaitedGeneration_ = 0;
    // The snapshot the last step ran on: the one actions may still name.
    std::uint64_t latestGeneration_ = 0;
    std::optional<Completion> awaited_;
    QTimer snapshotTimer_;

    bool inStep_ = false;
    // Loads wait while an abandoned renderer goes.
    bool rendererEnding_ = false;
    QTimer rendererTimer_;
    bool sendQueued_ = false;
    bool actionsHeld_ = false;
    std::uint64_t actionHolds_ = 0;
    QString completingFrame_;
    std::function<void()> pendingLoad_;
    // A batch with a file choice is answered once the choice has sent its form.
    struct PendingUpload {
        std::uint64_t page = 0;
        bool leavingPage = false;
        QPointF point = {}; // where the file input was clicked, on the page
        int clicksLeft = 7; // clicks sent again while the choice waits (about 3 s)
    };
    std::optional<PendingUpload> upload_;
    QTimer uploadTimer_;
    // A click sent before the page is ready to take it opens no chooser:
    // it is sent again while the choice waits unanswered.
    QTimer uploadClickAgain_;
};

} // namespace quillmoor::browser
