#pragma once

#include "connection_limits.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

namespace quillmoor::localsite {

// One client's socket as the HTTP library reads and writes it, held to the
// client's deadlines: reads wait no longer than the request's read deadline,
// writes no longer than what is left of the response's write deadline, and
// neither outlasts the server's stop.
class ClientStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    enum class Head { Complete, Cut, TooLarge };

    // `stopping` is asked while waiting; true ends every wait at once.
    ClientStream(socket_t socket, const ConnectionLimits& limits, std::function<bool()> stopping);

    // Waits up to `idle` for the next request's first byte, then starts its
    // read deadline and its response's write deadline. False when the client
    // sent nothing, or the server stops.
    bool awaitRequest(std::chrono::milliseconds idle);
    // Reads ahead until the request's whole head is here, so the library
    // parses it without waiting. Cut: the deadline passed or the client left
    // first, and the library meets the end of what came.
    Head readHead();
    // A read or write ran out of time; the connection is not to be reused.
    bool timedOut() const { return timedOut_; }

    using httplib::Stream::write;
    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    enum class Wait { Ready, TimedOut, Stopped };

    Wait waitFor(short events, Clock::time_point until) const;
    // Receives once into the buffer: bytes added, 0 when the client closed,
    // -1 on a timeout, a stop or an error.
    ssize_t fill();

    const socket_t socket_;
    const ConnectionLimits limits_;
    const std::function<bool()> stopping_;
    std::string buffer_;    // received, from `taken_` on not yet read by the library
    std::size_t taken_ = 0; // bytes of `buffer_` already read
    Clock::time_point readDeadline_;
    // is_writable() is const in the library's interface but spends the budget.
    mutable Clock::duration writeLeft_{};
    mutable bool timedOut_ = false;
};

} // namespace quillmoor::localsite
