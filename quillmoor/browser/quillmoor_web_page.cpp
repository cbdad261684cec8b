#include "quillmoor_web_page.h"

#include "browser_log.h"
#include "navigation_policy.h"
#include "page_script.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QWebEngineCertificateError>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace quillmoor::browser {
namespace {

QString randomTag() {
    const quint64 high = QRandomGenerator::system()->generate64();
    const quint64 low = QRandomGenerator::system()->generate64();
    return QStringLiteral("quillmoor-complete-%1%2")
        .arg(high, 16, 16, QLatin1Char('0'))
        .arg(low, 16, 16, QLatin1Char('0'));
}

NavigationSource sourceOf(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
    case QWebEnginePage::NavigationTypeBackForward:
    case QWebEnginePage::NavigationTypeReload:
        return NavigationSource::User;
    case QWebEnginePage::NavigationTypeLinkClicked:
    case QWebEnginePage::NavigationTypeFormSubmitted:
    case QWebEnginePage::NavigationTypeOther:
    case QWebEnginePage::NavigationTypeRedirect:
        break;
    }
    return NavigationSource::Page;
}

// The text Qt WebEngine passes to javaScriptConfirm for a beforeunload prompt.
// A page asking confirm() in these very words gets "yes": harmless.
QString leavePageQuestion() {
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

} // namespace

QuillmoorWebPage::QuillmoorWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), completionTag_(randomTag()) {
    QWebEngineScript completion;
    completion.setName(QStringLiteral("quillmoor-completion"));
    completion.setWorldId(QWebEngineScript::ApplicationWorld);
    completion.setInjectionPoint(QWebEngineScript::DocumentCreation);
    completion.setRunsOnSubFrames(true);
    completion.setSourceCode(completionScript(completionTag_));
    scripts().insert(completion);

    connect(
        this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
            QWebEngineCertificateError refused = error;
            refused.rejectCertificate();
            qCWarning(browserLog).noquote() << "the certificate of" << error.url().toDisplayString()
                                            << "was refused:" << error.description();
        });
    connect(this, &QWebEnginePage::newWindowRequested, this, &QuillmoorWebPage::openInThisPage);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

void QuillmoorWebPage::javaScriptAlert(const QUrl&, const QString&) {}

bool QuillmoorWebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    // A page's question is answered "no"; its plea to stay must not hold up
    // a navigation the user or the posting steps asked for.
    return message == leavePageQuestion();
}

bool QuillmoorWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

void QuillmoorWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                                const QString& message, int lineNumber,
                                                const QString& sourceId) {
    const QString prefix = completionTag_ + QLatin1Char(' ');
    if (!message.startsWith(prefix)) {
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
        return;
    }
    const QString rest = message.mid(prefix.size());
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    const QStringView kind = blank < 0 ? QStringView(rest) : QStringView(rest).left(blank);
    // An address cannot hold a line break: what follows one is the snapshot.
    const QStringView tail = blank < 0 ? QStringView() : QStringView(rest).mid(blank + 1);
    const qsizetype lineBreak = tail.indexOf(QLatin1Char('\n'));
    const QString address = (lineBreak < 0 ? tail : tail.left(lineBreak)).toString();
    if (kind == u"begin")
        Q_EMIT topDocumentCreated();
    else if (kind == u"top")
        Q_EMIT documentCompleted(
            address, lineBreak < 0 ? QByteArray() : tail.mid(lineBreak + 1).toUtf8(), true);
    else if (kind == u"frame" && address != QLatin1String("about:blank"))
        Q_EMIT documentCompleted(address, QByteArray(), false);
    else if (kind == u"upload")
        Q_EMIT fileChoiceSubmitted(address == QLatin1String("leaving"));
    else if (kind == u"input")
        Q_EMIT userInputReported(tail.toUtf8());
}

void QuillmoorWebPage::setRecording(bool recording) {
    const QString name = QStringLiteral("quillmoor-recording");
    for (const QWebEngineScript& script : scripts().find(name))
        scripts().remove(script);
    if (!recording)
        return;
    QWebEngineScript record;
    record.setName(name);
    record.setWorldId(QWebEngineScript::ApplicationWorld);
    record.setInjectionPoint(QWebEngineScript::DocumentCreation);
    record.setRunsOnSubFrames(false);
    record.setSourceCode(recordingScript(completionTag_));
    scripts().insert(record);
}

bool QuillmoorWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                               bool isMainFrame) {
    if (!mayNavigate(url, sourceOf(type), isMainFrame, this->url()))
        return false;
    // Not called for moves within the same document.
    if (isMainFrame)
        Q_EMIT leaving();
    return true;
}

QStringList QuillmoorWebPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                          const QStringList& acceptedMimeTypes) {
    QStringList files;
    if (!armedFiles_.isEmpty()) {
        const QStringList armed = std::exchange(armedFiles_, {});
        // A folder or a file to save is not what was armed.
        if (mode == FileSelectOpenMultiple)
            files = armed;
        else if (mode == FileSelectOpen)
            files.append(armed.front());
    } else if (unarmedChooser_ == UnarmedFileChooser::Dialog) {
        files = QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    }
    Q_EMIT fileChooserAnswered(files);
    return files;
}

void QuillmoorWebPage::openInThisPage(QWebEngineNewWindowRequest& request) {
    // The pane has no second window: a web address opens in place, anything
    // else (a blank window a script means to write into) is refused. A form
    // posted into a new window arrives as a plain load of its address.
    const QUrl target = request.requestedUrl();
    const QString scheme = target.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    // Not from inside the engine's window-opening call.
    QMetaObject::invokeMethod(
        this, [this, target] { load(target); }, Qt::QueuedConnection);
}

} // namespace quillmoor::browser
