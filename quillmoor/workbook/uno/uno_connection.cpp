#include "uno_connection.h"

#include "office_failures.h"
#include "workbook_path.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>

namespace quillmoor::uno {
namespace {

std::mutex bootstrapMutex;

// The local runtime loads once per process; it needs the office's type
// libraries to marshal office API calls.
Reference<css::uno::XComponentContext> localContext(const std::string& programDir) {
    static Reference<css::uno::XComponentContext> context;
    std::lock_guard lock(bootstrapMutex);
    if (context.is())
        return context;
    // Bootstrapping without the type libraries succeeds, and the first office
    // call then crashes.
    if (const auto missing = missingOfficeFiles(programDir))
        throw cannotReachOffice("Cannot reach the spreadsheet application: LibreOffice is not "
                                "installed in " +
                                quotedName(programDir) + " (" + *missing + " is missing).");
    // A call into an office that died writes to a closed pipe: that must be an
    // error from the call, not SIGPIPE ending the program. A handler the
    // program installed itself stays.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
    // The runtime's own setting, not the environment's: setenv on this
    // thread would race the main thread's getenv (the toolkit's, the browser
    // engine's) and crash it.
    rtl::Bootstrap::set("URE_BOOTSTRAP",
                        toUString("vnd.sun.star.pathname:" + programDir + "/fundamentalrc"));
    // The runtime takes the ending signals for itself; the program's own
    // handling of them (save, then end the office) is put back afterwards.
    constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};
    struct sigaction programs[std::size(kEndingSignals)] = {};
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], nullptr, &programs[i]);
    try {
        context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const cppu::BootstrapException& error) {
        throw runtimeNotLoaded(programDir, toUtf8(error.getMessage()));
    } catch (const css::uno::Exception& error) {
        throw runtimeNotLoaded(programDir, toUtf8(error.Message));
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &programs[i], nullptr);
    return context;
}

} // namespace

OUString toUString(const std::string& text) {
    return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string toUtf8(const OUString& text) {
    const OString bytes = OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

OUString fileUrl(const std::string& absolutePath) {
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(toUString(absolutePath), url) !=
        osl::FileBase::E_None)
        throw badFileName(quotedName(absolutePath) + " has no file URL.");
    return url;
}

std::string pathOfUrl(const OUString& url) {
    OUString path;
    if (!url.startsWithIgnoreAsciiCase("file:") ||
        osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None)
        return {};
    return toUtf8(path);
}

class OfficeConnection::Watch : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    void SAL_CALL disposing(const css::lang::EventObject&) override { gone_ = true; }
    bool gone() const { return gone_; }

private:
    std::atomic<bool> gone_{false};
};

std::shared_ptr<OfficeConnection> OfficeConnection::open(const std::string& programDir,
                                                         const std::string& pipeName,
                                                         CallLimits limits) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<OfficeConnection>> bridges;
    std::lock_guard lock(mutex);
    if (std::shared_ptr<OfficeConnection> open = bridges[pipeName].lock();
        open && open->alive() && open->answers())
        return open;

    const Reference<css::uno::XComponentContext> local = localContext(programDir);
    // The office at the pipe may take the connection and never answer: the
    // attempt runs on a thread of its own that owns all it uses, so it can be
    // left behind at the deadline.
    struct Attempt {
        std::shared_ptr<OfficeConnection> connection;
        std::exception_ptr failure;
    };
    auto attempt = std::make_shared<Attempt>();
    DeadlineRunner runner;
    const bool answered = runner.run(
        [attempt, local, pipeName, limits] {
            try {
                const Reference<css::connection::XConnection> connection =
                    css::connection::Connector::create(local)->connect(
                        toUString("pipe,name=" + pipeName));
                const Reference<css::bridge::XBridge> bridge =
                    css::bridge::BridgeFactory::create(local)->createBridge(
                        OUString(), "urp", connection, Reference<css::bridge::XInstanceProvider>());
                Reference<css::uno::XComponentContext> remote;
                try {
                    remote.set(bridge->getInstance("StarOffice.ComponentContext"),
                               css::uno::UNO_QUERY_THROW);
                } catch (...) {
                    Reference<css::lang::XComponent>(bridge, css::uno::UNO_QUERY_THROW)->dispose();
                    throw;
                }
                attempt->connection = std::make_shared<OfficeConnection>(bridge, remote, limits);
            } catch (...) {
                attempt->failure = std::current_exception();
            }
        },
        limits.quick);
    if (!answered) {
        runner.abandon();
        throw cannotReachOffice("The spreadsheet application on pipe '" + pipeName +
                                "' took the connection but did not answer within " +
                                std::to_string(limits.quick.count() / 1000) + " s.");
    }
    if (attempt->failure)
        std::rethrow_exception(attempt->failure);
    bridges[pipeName] = attempt->connection;
    return attempt->connection;
}

OfficeConnection::OfficeConnection(Reference<css::bridge::XBridge> bridge,
                                   Reference<css::uno::XComponentContext> context,
                                   CallLimits limits)
    : bridge_(std::move(bridge)), watch_(new Watch), context_(std::move(context)), limits_(limits) {
    try {
        Reference<css::lang::XComponent>(bridge_, css::uno::UNO_QUERY_THROW)
            ->addEventListener(Reference<css::lang::XEventListener>(watch_.get()));
        desktop_ = css::frame::Desktop::create(context_);
    } catch (...) {
        Reference<css::lang::XComponent>(bridge_, css::uno::UNO_QUERY_THROW)->dispose();
        throw;
    }
}

OfficeConnection::~OfficeConnection() {
    desktop_.clear();
    context_.clear();
    dispose();
}

void OfficeConnection::dispose() noexcept {
    try {
        Reference<css::lang::XComponent>(bridge_, css::uno::UNO_QUERY_THROW)->dispose();
    } catch (...) {
        // Already gone with the office: nothing left to release.
    }
}

bool OfficeConnection::alive() const {
    return !hung_ && !watch_->gone();
}

bool OfficeConnection::answers() {
    if (!alive())
        return false;
    try {
        return call(CallLength::Quick, [this] { return context_->getServiceManager().is(); });
    } catch (const automation::AutomationError&) {
        return false;
    } catch (const css::uno::Exception&) {
        // A killed office's bridge may be disposed under the call before it
        // has been seen to go.
        return false;
    }
}

void OfficeConnection::runBounded(CallLength length, const std::function<void()>& task) {
    if (hung_)
        throw officeHung(hungAfter_);
    // A call made inside another (a callback) is already on the runner's thread.
    if (runner_.onRunnerThread()) {
        task();
        return;
    }
    const auto limit = length == CallLength::Quick ? limits_.quick : limits_.lengthy;
    if (runner_.run(task, limit))
        return;
    hungAfter_ = limit;
    hung_ = true;
    if (hangHandler_)
        hangHandler_();
    // Dropping the bridge ends the call still waiting for an answer.
    dispose();
    runner_.waitUntilIdle();
    throw officeHung(limit);
}

Reference<css::uno::XInterface> OfficeConnection::createService(const char* name) const {
    return context_->getServiceManager()->createInstanceWithContext(OUString::createFromAscii(name),
                                                                    context_);
}

void raiseOfficeError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const automation::AutomationError&) {
        throw;
    } catch (const css::lang::DisposedException& error) {
        throw officeGone(toUtf8(error.Message));
    } catch (const css::uno::Exception& error) {
        throw officeError(toUtf8(error.Message));
    }
}

} // namespace quillmoor::uno
