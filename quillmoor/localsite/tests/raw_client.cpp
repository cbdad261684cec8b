/*
 * Wraps one TCP socket so that tests decide which bytes go out and see what comes back and when. A
 * constructor connects, send pushes bytes out, and read gathers them until its time is up, a
 * marker appears or the stream ends. An fd_ of -1 means no connection: after a failed setup or
 * leave, send returns false and read returns an empty string.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace localsite_test {

using Clock = std::chrono::steady_clock;

RawClient::RawClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval sendWait{5, 0};
    if (fd_ < 0 || setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait) != 0 ||
        connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        leave();
}

RawClient::RawClient(int port, std::string_view path) : RawClient(port) {
    if (!send("GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
              "\r\nAccept: text/html\r\nAccept-Encoding: gzip, deflate, br\r\n"
              "Connection: keep-alive\r\n\r\n"))
        leave();
}

bool RawClient::send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the whole test process.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd_ >= 0;
}

RawClient::~RawClient() {
    leave();
}

std::string RawClient::read(std::chrono::milliseconds within, std::string_view until) {
    std::string got;
    const auto deadline = Clock::now() + within;
    char buffer[4096];
    // Searches all the text so far, so a marker split between two reads is still found.
    while (fd_ >= 0 && !closed_ && (until.empty() || got.find(until) == std::string::npos)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd item{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&item, 1, static_cast<int>(left.count())) != 1)
            break;
        const ssize_t count = recv(fd_, buffer, sizeof buffer, 0);
        if (count <= 0)
            closed_ = true;
        else
            got.append(buffer, static_cast<std::size_t>(count));
    }
    return got;
}

void RawClient::leave() {
    if (fd_ >= 0)
        close(fd_);
    // Makes a second call harmless, as when the destructor follows an explicit leave.
    fd_ = -1;
}

} // namespace localsite_test
