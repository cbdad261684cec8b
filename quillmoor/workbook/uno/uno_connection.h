#pragma once

#include "automation/automation_error.h"
#include "deadline_runner.h"

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ref.hxx>
#include <rtl/ustring.hxx>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace quillmoor::uno {

namespace css = ::com::sun::star;
using css::uno::Reference;
using rtl::OString;
using rtl::OUString;

OUString toUString(const std::string& text);
std::string toUtf8(const OUString& text);

// file:// URL of an absolute file name, escaped the office's way.
OUString fileUrl(const std::string& absolutePath);
// The file name behind a file:// URL; empty for other URLs.
std::string pathOfUrl(const OUString& url);

// How long an office call may take before the office counts as hung:
// starting it, opening and saving a workbook are lengthy, the rest quick.
struct CallLimits {
    std::chrono::milliseconds quick{10000};
    std::chrono::milliseconds lengthy{60000};
};
enum class CallLength { Quick, Lengthy };

// One URP bridge to an office that listens on a named pipe. The bridge is
// disposed with the last owner, so its threads never outlive our objects.
// Every call goes through call(), which bounds it in time: an office that does
// not answer in time is hung, and the connection with it.
class OfficeConnection {
public:
    // The process's one live bridge to the office on that pipe, or a new one.
    // Two bridges to one office would map its objects into this process twice
    // under the same identities, and a proxy of one may then be handed out by
    // the other after it went away. Raises css::connection::NoConnectException
    // when nothing listens there, other UNO exceptions when the office does
    // not answer as one.
    static std::shared_ptr<OfficeConnection>
    open(const std::string& programDir, const std::string& pipeName, CallLimits limits = {});
    OfficeConnection(Reference<css::bridge::XBridge> bridge,
                     Reference<css::uno::XComponentContext> context, CallLimits limits);
    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    const Reference<css::uno::XComponentContext>& context() const { return context_; }
    const Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    // A remote service, e.g. "com.sun.star.document.TypeDetection".
    Reference<css::uno::XInterface> createService(const char* name) const;
    // False once the bridge has gone down (the office ended or dropped us)
    // or the office stopped answering.
    bool alive() const;
    // Asks the office itself: the bridge learns of a dead office a moment
    // after the call that found it.
    bool answers();

    // Runs `work` against the office within the limit for its length, and
    // turns what it throws into the adapter's errors. Past the limit the
    // office is hung: the hang handler runs (it stops an office of ours), the
    // bridge is dropped, and this and every later call fail with error 462.
    template <typename Work> auto call(CallLength length, Work&& work) -> decltype(work());
    // What to do with an office that stopped answering, before the bridge goes.
    void setHangHandler(std::function<void()> handler) { hangHandler_ = std::move(handler); }

private:
    class Watch;
    void runBounded(CallLength length, const std::function<void()>& task);
    void dispose() noexcept;

    Reference<css::bridge::XBridge> bridge_;
    rtl::Reference<Watch> watch_;
    Reference<css::uno::XComponentContext> context_;
    Reference<css::frame::XDesktop2> desktop_;
    CallLimits limits_;
    DeadlineRunner runner_;
    std::atomic<bool> hung_{false};
    std::chrono::milliseconds hungAfter_{0};
    std::function<void()> hangHandler_;
};

// Turns what an office call threw into the adapter's errors: a dropped bridge
// is the application gone, anything else an application error.
[[noreturn]] void raiseOfficeError(std::exception_ptr failure);

template <typename Work>
auto OfficeConnection::call(CallLength length, Work&& work) -> decltype(work()) {
    using Result = decltype(work());
    std::exception_ptr failure;
    if constexpr (std::is_void_v<Result>) {
        runBounded(length, [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            raiseOfficeError(failure);
    } else {
        std::optional<Result> result;
        runBounded(length, [&] {
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            raiseOfficeError(failure);
        return std::move(*result);
    }
}

} // namespace quillmoor::uno
