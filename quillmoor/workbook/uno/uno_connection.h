#pragma once

#include "automation/automation_error.h"

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ref.hxx>
#include <rtl/ustring.hxx>

#include <memory>
#include <string>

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

// One URP bridge to an office that listens on a named pipe. The bridge is
// disposed with the last owner, so its threads never outlive our objects.
class OfficeConnection {
public:
    // The process's one live bridge to the office on that pipe, or a new one.
    // Two bridges to one office would map its objects into this process twice
    // under the same identities, and a proxy of one may then be handed out by
    // the other after it went away. Raises css::connection::NoConnectException
    // when nothing listens there, other UNO exceptions when the office does
    // not answer as one.
    static std::shared_ptr<OfficeConnection> open(const std::string& programDir,
                                                  const std::string& pipeName);
    OfficeConnection(Reference<css::bridge::XBridge> bridge,
                     Reference<css::uno::XComponentContext> context);
    ~OfficeConnection();
    OfficeConnection(const OfficeConnection&) = delete;
    OfficeConnection& operator=(const OfficeConnection&) = delete;

    const Reference<css::uno::XComponentContext>& context() const { return context_; }
    const Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    // A remote service, e.g. "com.sun.star.document.TypeDetection".
    Reference<css::uno::XInterface> createService(const char* name) const;
    // False once the bridge has gone down (the office ended or dropped us).
    bool alive() const;
    // Asks the office itself: the bridge learns of a dead office a moment
    // after the call that found it.
    bool answers() const;

private:
    class Watch;
    Reference<css::bridge::XBridge> bridge_;
    rtl::Reference<Watch> watch_;
    Reference<css::uno::XComponentContext> context_;
    Reference<css::frame::XDesktop2> desktop_;
};

// Runs `call` against the office and turns what it throws into AutomationError:
// a dropped bridge is the application gone, anything else an application error.
template <typename Call> auto guarded(Call&& call) -> decltype(call());
[[noreturn]] void raiseFromCurrentException();

template <typename Call> auto guarded(Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const automation::AutomationError&) {
        throw;
    } catch (...) {
        raiseFromCurrentException();
    }
}

} // namespace quillmoor::uno
