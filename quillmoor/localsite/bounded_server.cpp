/*
 * Serves each connection on a pool worker, one request after another over a single ClientStream.
 * The order in the loop matters: awaitRequest starts the request's deadlines, readHead buffers the
 * head without consuming it, and process_request then reads those same bytes. The socket is shut
 * down and closed once the loop ends.
 */
#include "bounded_server.h"

#include "client_stream.h"
#include "status_pages.h"
#include "worker_pool.h"

#include <sys/socket.h>
#include <unistd.h>

namespace quillmoor::localsite {
namespace {

// Answered before the head is read to its end, so the connection closes after it.
std::string headTooLargeAnswer() {
    const std::string page = statusPage(431);
    return "HTTP/1.1 431 " + std::string(statusText(431)) +
           "\r\nConnection: close\r\nContent-Type: " + std::string(kHtmlType) +
           "\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page;
}

bool writeAll(httplib::Stream& stream, const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t count = stream.write(text.data() + sent, text.size() - sent);
        // A write may take only part of the text, so the loop goes on from what was sent.
        if (count < 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

BoundedServer::BoundedServer(const ConnectionLimits& limits) : limits_(limits) {
    new_task_queue = [workers = limits.maxWorkers] { return new WorkerPool(workers); };
}

void BoundedServer::widenBacklog() {
    // Listening again on a listening socket only changes its backlog.
    ::listen(svr_sock_, SOMAXCONN);
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    ClientStream client(sock, limits_, [this] { return svr_sock_ == INVALID_SOCKET; });
    bool served = false;
    // The last request allowed, with left at 1, tells the library to close the connection after
    // its response.
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!client.awaitRequest(std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        if (client.readHead() == ClientStream::Head::TooLarge) {
            served = writeAll(client, headTooLargeAnswer());
            break;
        }
        bool closed = false;
        served = process_request(client, left == 1, closed, nullptr);
        // After a timeout the stream may stand in the middle of a request or response, so the
        // connection can't be reused.
        if (!served || closed || client.timedOut())
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace quillmoor::localsite
