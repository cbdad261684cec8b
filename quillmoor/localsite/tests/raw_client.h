#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace localsite_test {

// One loopback connection read byte by byte as it arrives, to see what a
// server sends and when it stops sending, which an HTTP client library hides.
class RawClient {
public:
    // Connects to 127.0.0.1:port and sends nothing yet.
    explicit RawClient(int port);
    // Connects and sends a GET of `path` the way a browser does, compression
    // offered.
    RawClient(int port, std::string_view path);
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient();

    bool connected() const { return fd_ >= 0; }

    // What arrives within `within`, stopping early once it holds `until`
    // (when given) or the server closes.
    std::string read(std::chrono::milliseconds within, std::string_view until = {});

    // Sends all of `bytes`; false once the server has closed or reset the
    // connection, or a send has waited 5 seconds for the server to read.
    bool send(std::string_view bytes);

    // The server closed the connection (seen by read).
    bool closedByServer() const { return closed_; }

    void leave();

private:
    int fd_ = -1;
    bool closed_ = false;
};

} // namespace localsite_test
