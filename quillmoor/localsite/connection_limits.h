#pragma once

#include <chrono>
#include <cstddef>

namespace quillmoor::localsite {

// What one client may cost the server, so that slow or oversized clients
// can't keep the others waiting.
struct ConnectionLimits {
    // A request's head and body must have arrived this long after its first byte.
    std::chrono::milliseconds readDeadline{5000};
    // A response's writes may wait this long, in all, for the client to take
    // them; a page that is held open and sends nothing spends none of it.
    std::chrono::milliseconds writeDeadline{5000};
    // A request's head past this size gets 431 and the connection is closed.
    std::size_t maxHead = 32 * 1024;
    // Each connection has a worker of its own up to this many; past that,
    // new connections wait for one to come free.
    std::size_t maxWorkers = 128;
};

} // namespace quillmoor::localsite
