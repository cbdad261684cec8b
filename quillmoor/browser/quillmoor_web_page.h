#pragma once

#include <QWebEnginePage>

namespace quillmoor::browser {

// Page-level policy of the browser pane: nothing a page does may open a modal
// window (which would hang a pane nobody watches) or leave the web, and every
// document that finishes loading, frames included, is announced.
class QuillmoorWebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    // What a file chooser nobody armed gets: the toolkit's dialog for a user at
    // the window, no files for an unattended run (a dialog would hang it).
    enum class UnarmedFileChooser { Dialog, NoFiles };

    explicit QuillmoorWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The next file chooser is answered with exactly this file, once.
    // The next chooser gets `paths`: all of them where it takes several, else the first.
    void armFileChoice(const QStringList& paths) { armedFiles_ = paths; }
    void disarmFileChoice() { armedFiles_.clear(); }
    bool fileChoiceArmed() const { return !armedFiles_.isEmpty(); }
    void setUnarmedFileChooser(UnarmedFileChooser answer) { unarmedChooser_ = answer; }
    // Tags the page's console lines meant for the pane.
    const QString& completionTag() const { return completionTag_; }
    // While a flow is recorded, the user's input events of every top-level
    // document from the next on are told (userInputReported).
    void setRecording(bool recording);

Q_SIGNALS:
    // Once per frame document, frames before the page that holds them. Blank
    // frames (about:blank) raise none. A top-level document may bring its
    // snapshot (JSON text) along; frames bring none.
    void documentCompleted(const QString& frameAddress, const QByteArray& snapshot, bool topLevel);
    // A new top-level document exists: the page before it sends no more.
    void topDocumentCreated();
    // The page is about to be replaced by a navigation of its own or ours.
    void leaving();
    // A file chooser was answered; an empty list when it got no file.
    void fileChooserAnswered(const QStringList& files);
    // An armed file choice changed its input and the input's form was pressed;
    // `leavingPage` when that sent the form to replace the page.
    void fileChoiceSubmitted(bool leavingPage);
    // One input event of the user's, as JSON text for readUserInput.
    void userInputReported(const QByteArray& json);

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    void openInThisPage(QWebEngineNewWindowRequest& request);

    // Unguessable by pages, so that their own console lines cannot pass for ours.
    QString completionTag_;
    QStringList armedFiles_;
    UnarmedFileChooser unarmedChooser_ = UnarmedFileChooser::Dialog;
};

} // namespace quillmoor::browser
