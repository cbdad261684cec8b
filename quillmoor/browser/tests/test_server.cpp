/*
 * Answers the browser under test with prepared HTTP replies. Bytes are gathered per socket until a
 * request is complete; the request is then logged and answered by its path, with a 404 page for
 * paths nobody registered. The server has no thread of its own, so it accepts, reads and replies
 * only while the test lets the event loop run.
 */
#include "test_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace quillmoor::browser::testing {
namespace {

QByteArray pathOf(const QByteArray& target) {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

TestServer::TestServer(QTcpServer* listener)
    : listener_(listener != nullptr ? listener : new QTcpServer(this)) {
    // Takes ownership of a listener passed in, so the caller must not delete it.
    listener_->setParent(this);
    // Comes when a connection is ready to be taken, which for a TLS listener is after its
    // handshake.
    connect(listener_, &QTcpServer::pendingConnectionAvailable, this, &TestServer::accept);
    // Port 0 lets the system pick a free port; port() tells which.
    listener_->listen(QHostAddress::LocalHost, 0);
}

void TestServer::page(const QByteArray& path, const QByteArray& html, int delayMs) {
    Answer answer;
    answer.body = html;
    answer.delayMs = delayMs;
    answers_.insert(path, answer);
}

void TestServer::answer(const QByteArray& path, Answer answer) {
    answers_.insert(path, std::move(answer));
}

QUrl TestServer::url(const QString& pathAndQuery) const {
    const QString scheme =
        listener_->inherits("QSslServer") ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port()).arg(pathAndQuery));
}

QList<TestServer::Request> TestServer::requestsFor(const QByteArray& path) const {
    QList<Request> found;
    for (const Request& request : requests_)
        if (pathOf(request.target) == path)
            found.append(request);
    return found;
}

void TestServer::accept() {
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The key is the socket's address, so the entry must go before the socket does: a
            // later socket could get the same address.
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // A request may come in several pieces; the next readyRead carries on with the same buffer.
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    qsizetype length = 0;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line after the headers. With headerEnd at 100 and a length of 20, the
    // request is complete at 124 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    const Request request{requestLine.value(0), requestLine.value(1),
                          buffer.mid(headerEnd + 4, length)};
    buffer.clear();
    requests_.append(request);
    respond(socket, request);
}

void TestServer::respond(QTcpSocket* socket, const Request& request) {
    Answer answer;
    const auto found = answers_.constFind(pathOf(request.target));
    if (found != answers_.constEnd()) {
        answer = *found;
    } else {
        answer.status = 404;
        answer.body = "<!DOCTYPE html><title>missing</title><p>Nothing here.</p>";
    }
    // Content-Length counts both parts of the body, so the browser keeps waiting for the later
    // one. With no-store a repeated load asks the server again and shows up in the log.
    const QByteArray head =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) +
        "\r\nContent-Type: " + answer.contentType +
        "\r\nContent-Length: " + QByteArray::number(answer.body.size() + answer.later.size()) +
        "\r\nCache-Control: no-store\r\nConnection: close\r\n" + answer.headers + "\r\n";
    const QByteArray reply = head + answer.body;
    // Copies what it needs, as it may run from a timer after respond has returned.
    auto send = [socket, reply, later = answer.later, laterMs = answer.laterMs] {
        socket->write(reply);
        if (later.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        socket->flush();
        // With the socket as context, the timer is dropped if the socket is deleted first.
        QTimer::singleShot(laterMs, socket, [socket, later] {
            socket->write(later);
            socket->disconnectFromHost();
        });
    };
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, socket, send);
    else
        send();
}

} // namespace quillmoor::browser::testing
