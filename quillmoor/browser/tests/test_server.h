#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace quillmoor::browser::testing {

// A small HTTP/1.1 server on 127.0.0.1 for the pane's tests: fixed answers by
// path, one request per connection, every request kept for the test to read.
class TestServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        int delayMs = 0;
        // Further header lines, each ending in CRLF.
        QByteArray headers = {};
        // The body's end, sent `laterMs` after the rest: a page that arrives in two parts.
        QByteArray later = {};
        int laterMs = 0;
    };

    explicit TestServer(QTcpServer* listener = nullptr);

    void page(const QByteArray& path, const QByteArray& html, int delayMs = 0);
    void answer(const QByteArray& path, Answer answer);
    QUrl url(const QString& pathAndQuery) const;
    quint16 port() const { return listener_->serverPort(); }

    QList<Request> requests() const { return requests_; }
    // Requests whose path (query left out) is `path`.
    QList<Request> requestsFor(const QByteArray& path) const;

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);

    QTcpServer* listener_;
    QHash<QByteArray, Answer> answers_;
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

} // namespace quillmoor::browser::testing
