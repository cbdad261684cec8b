/*
 * Gives the HTTP library a socket stream whose waits end at a deadline or when the server stops.
 * Incoming bytes land in one buffer, and taken_ marks how far the library has read it. For each
 * request awaitRequest must come first, since it drops the consumed bytes and sets both time
 * limits; readHead then looks ahead in the buffer, and read hands out the same bytes later.
 * Sockets are used without blocking, so the time is spent in waitFor.
 */
#include "client_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>

namespace quillmoor::localsite {
namespace {

// How often a wait looks at the stop flag.
constexpr std::chrono::milliseconds kStopWatch{50};
constexpr std::size_t kReceiveSize = 4096;
// The library ends a head at its first empty line, and only CRLF ends a line there.
constexpr std::string_view kHeadEnd = "\r\n\r\n";

using NameOf = int (*)(int, sockaddr*, socklen_t*);

// On failure ip and port keep the values the caller gave them.
void addressOf(socket_t socket, NameOf nameOf, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (nameOf(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

} // namespace

ClientStream::ClientStream(socket_t socket, const ConnectionLimits& limits,
                           std::function<bool()> stopping)
    : socket_(socket), limits_(limits), stopping_(std::move(stopping)) {}

ClientStream::Wait ClientStream::waitFor(short events, Clock::time_point until) const {
    for (;;) {
        if (stopping_())
            return Wait::Stopped;
        // Rounds up to whole milliseconds: with 400 microseconds left, 1399 become 1 ms. Cut down
        // to 0 instead, the wait would end before its deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - Clock::now() + std::chrono::microseconds(999));
        if (left.count() <= 0)
            return Wait::TimedOut;
        // A hang-up or an error counts as ready: the next recv or send reports it.
        pollfd item{socket_, events, 0};
        // Waits in slices of at most 50 ms, so a stop is noticed soon even under a long deadline.
        // An empty slice or an interrupting signal goes round again.
        const int ready = poll(&item, 1, static_cast<int>(std::min(left, kStopWatch).count()));
        if (ready > 0)
            return Wait::Ready;
        if (ready < 0 && errno != EINTR)
            return Wait::Stopped;
    }
}

bool ClientStream::awaitRequest(std::chrono::milliseconds idle) {
    // A pipelined request may already be here.
    buffer_.erase(0, taken_);
    taken_ = 0;
    if (buffer_.empty() && waitFor(POLLIN, Clock::now() + idle) != Wait::Ready)
        return false;
    // Fixed once per request, so a client sending a byte at a time can't stretch it.
    readDeadline_ = Clock::now() + limits_.readDeadline;
    writeLeft_ = limits_.writeDeadline;
    return true;
}

ClientStream::Head ClientStream::readHead() {
    std::size_t searched = 0;
    for (;;) {
        const std::size_t end = buffer_.find(kHeadEnd, searched);
        if (end != std::string::npos)
            return end + kHeadEnd.size() <= limits_.maxHead ? Head::Complete : Head::TooLarge;
        if (buffer_.size() > limits_.maxHead)
            return Head::TooLarge;
        // Steps back three bytes in case the end is split between two receives: if 100 bytes end
        // in CR LF CR, the search resumes at 97 and finds it once the LF arrives.
        searched = buffer_.size() < kHeadEnd.size() ? 0 : buffer_.size() - kHeadEnd.size() + 1;
        if (fill() <= 0)
            return Head::Cut;
    }
}

ssize_t ClientStream::fill() {
    char chunk[kReceiveSize];
    for (;;) {
        const Wait wait = waitFor(POLLIN, readDeadline_);
        if (wait != Wait::Ready) {
            timedOut_ = timedOut_ || wait == Wait::TimedOut;
            return -1;
        }
        const ssize_t got = recv(socket_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0)
            buffer_.append(chunk, static_cast<std::size_t>(got));
        // Readiness can prove false, and then the wait starts again under the same deadline. A
        // result of 0 means the client closed its side.
        if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return got;
    }
}

bool ClientStream::is_readable() const {
    // Buffered bytes count first: when the whole request has arrived, the socket may have nothing
    // more to report.
    return taken_ < buffer_.size() || waitFor(POLLIN, readDeadline_) == Wait::Ready;
}

bool ClientStream::is_writable() const {
    const auto start = Clock::now();
    const Wait wait = waitFor(POLLOUT, start + writeLeft_);
    // Only time spent waiting is charged, and it adds up over the response: after a 3 s wait, a 10
    // s allowance has 7 s left for later writes.
    writeLeft_ -= Clock::now() - start;
    timedOut_ = timedOut_ || wait == Wait::TimedOut;
    return wait == Wait::Ready;
}

ssize_t ClientStream::read(char* ptr, size_t size) {
    if (taken_ == buffer_.size()) {
        buffer_.clear();
        taken_ = 0;
        if (const ssize_t got = fill(); got <= 0)
            return got;
    }
    const std::size_t count = std::min(size, buffer_.size() - taken_);
    std::memcpy(ptr, buffer_.data() + taken_, count);
    taken_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ClientStream::write(const char* ptr, size_t size) {
    for (;;) {
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the process. The count returned may be less than size.
        const ssize_t sent = send(socket_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return sent;
    }
}

void ClientStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    addressOf(socket_, getpeername, ip, port);
}

void ClientStream::get_local_ip_and_port(std::string& ip, int& port) const {
    addressOf(socket_, getsockname, ip, port);
}

} // namespace quillmoor::localsite
