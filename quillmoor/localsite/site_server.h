#pragma once

#include "connection_limits.h"
#include "journal.h"
#include "site.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace quillmoor::localsite {

class BoundedServer;

// The site behind an HTTP server on 127.0.0.1. main() runs it in the
// foreground; tests start it in the background on port 0.
class SiteServer {
public:
    // A form's fields, together; an upload's body may also carry one picture
    // of up to the site's limit beside them.
    static constexpr std::size_t kMaxBody = 64 * 1024;

    SiteServer(SiteConfig config, Journal& journal, const ConnectionLimits& limits = {});
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;
    ~SiteServer();

    // Binds 127.0.0.1:port (0 picks a free port). False when the port is taken.
    bool bind(int port);
    int port() const { return port_; }

    // Serves until stop(); returns at once when stop() came first. False when
    // serving ended without being asked to.
    bool run();
    void runInBackground();

    // Safe from any thread (a signal-waiting one included), before, during
    // or after run(), and more than once.
    void stop();

private:
    enum class RunState { Idle, Running, Done };

    Site site_;
    const std::size_t maxUploadBody_;
    std::unique_ptr<BoundedServer> server_;
    int port_ = 0;
    std::atomic<bool> stopRequested_{false};
    std::atomic<RunState> state_{RunState::Idle};
    std::mutex stopMutex_;
    bool stopIssued_ = false;
    std::thread background_;
};

} // namespace quillmoor::localsite
