#pragma once

#include "connection_limits.h"

#include <httplib.h>

namespace quillmoor::localsite {

// The HTTP library's server with its clients held to `ConnectionLimits`: a
// worker per connection, deadlines on every request's reading and every
// response's writing, and a cap on a request's head.
class BoundedServer final : public httplib::Server {
public:
    explicit BoundedServer(const ConnectionLimits& limits);

    // The library listens with a backlog of 5, so a burst of clients beyond
    // that waits a second for the kernel's retry; call once bound.
    void widenBacklog();

private:
    // Serves one connection's requests in turn, as the library does, through
    // a `ClientStream` instead of the library's own socket stream.
    bool process_and_close_socket(socket_t sock) override;

    const ConnectionLimits limits_;
};

} // namespace quillmoor::localsite
