/*
 * Runs the local site from the command line until SIGINT or SIGTERM. The steps go from cheap to
 * lasting: arguments are parsed, the journal and the posting store are opened if paths were given,
 * the port is bound, and only then is the address printed. Bad arguments exit with 2, a failure to
 * open, listen or keep running with 1, and help, version or an ordinary stop with 0. The journal
 * and the store are declared before the server that is handed them, so they outlive it.
 */
#include "cli/help_rows.h"
#include "journal.h"
#include "options.h"
#include "posting_store.h"
#include "site_server.h"
#include "suite_version.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string_view>
#include <thread>
#include <vector>

using namespace quillmoor::localsite;

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.options) {
        std::fputs(cli::usageError("quillmoor-localsite", "[OPTIONS]", parsed.error).c_str(),
                   stderr);
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(suite::versionLine("quillmoor-localsite").c_str(), stdout);
        return 0;
    }

    Journal journal;
    if (std::string error;
        !options.journalPath.empty() && !journal.open(options.journalPath, error)) {
        std::fprintf(stderr, "quillmoor-localsite: %s\n", error.c_str());
        return 1;
    }

    PostingStore postings;
    if (std::string error; !options.statePath.empty() && !postings.open(options.statePath, error)) {
        std::fprintf(stderr, "quillmoor-localsite: %s\n", error.c_str());
        return 1;
    }

    // Blocked before any thread starts, so only the waiting thread below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SiteServer server(SiteConfig{options.verification, options.frames, options.faults,
                                 options.pictures, options.flow, options.today, &postings},
                      journal);
    if (!server.bind(options.port)) {
        std::fprintf(stderr, "quillmoor-localsite: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    // The port comes from the server, not the options: with the default of 0 the real number is
    // known only after the bind.
    std::printf("listening on http://127.0.0.1:%d/\n", server.port());
    // Output to a pipe is buffered, so a program waiting for this line would not see it without
    // the flush.
    std::fflush(stdout);

    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    const bool stopped = server.run();
    // Wakes the waiter when the server ended without a signal.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    // The thread uses locals by reference, so it must end before main returns.
    signalWaiter.join();
    if (!stopped) {
        std::fprintf(stderr, "quillmoor-localsite: the server stopped unexpectedly\n");
        return 1;
    }
    return 0;
}
