#pragma once

#include <chrono>

namespace quillmoor::localsite {

// A client's connection that the site keeps open while sending nothing,
// watched so that a client who leaves frees the server's thread.
class HeldConnection {
public:
    // The accepted socket on our `localPort` from the client's `remotePort`.
    // The HTTP library hands its handlers no socket, so it is looked up among
    // the process's own descriptors (Linux).
    HeldConnection(int localPort, int remotePort);

    // Waits up to `interval`; false as soon as the client has gone (or its
    // socket was not found).
    bool clientStays(std::chrono::milliseconds interval) const;

private:
    int socket_ = -1;
};

} // namespace quillmoor::localsite
