/*
 * Turns termination signals into a callback on the Qt event loop. The handler writes the signal's
 * number into one end of a socket pair, and a notifier on the other end reads it and calls quit_
 * in ordinary code, where locks and allocation are allowed.
 */
#include "quit_on_signal.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillmoor {
namespace {

int signalPair[2] = {-1, -1};
volatile std::sig_atomic_t received = 0;

extern "C" void onSignal(int signal) {
    // The first signal only asks. A second one leaves without cleanup, by the shell's convention:
    // SIGINT, number 2, gives 130.
    if (received != 0)
        _exit(128 + signal);
    received = signal;
    const char byte = static_cast<char>(signal);
    const ssize_t ignored = ::write(signalPair[1], &byte, 1);
    (void)ignored;
}

} // namespace

QuitOnSignal::QuitOnSignal(std::function<void(int)> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPair) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(signalPair[0], &byte, 1) == 1)
            quit_(static_cast<unsigned char>(byte));
    });
    // Installed last, so the handler finds the pair already open.
    install();
}

void QuitOnSignal::install() {
    if (notifier_ == nullptr)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted go on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace quillmoor
