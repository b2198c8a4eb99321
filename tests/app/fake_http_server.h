/*
 * Serves set HTTP replies on the loopback interface for tests. Bytes from each connection gather
 * in a buffer of their own until the head and as many body bytes as Content-Length gives have
 * arrived. The request is then recorded and its buffer dropped; unless silent is set, a reply with
 * a status, a session cookie and the body is written and the connection closed. Tests fill replies
 * and statuses before the client sends.
 */
#pragma once

#include <QHash>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A web server on the loopback interface for the online exchange's tests:
// it answers each path with a set body, remembers every request, and can
// accept connections without ever answering. Given a TLS configuration it
// speaks HTTPS.
class FakeHttpServer : public QObject {
public:
    struct Request {
        QByteArray line; // "POST /path HTTP/1.0"
        QByteArray headers;
        QByteArray body;
    };

    QHash<QByteArray, QByteArray> replies; // path → body; other paths get 404
    QHash<QByteArray, int> statuses;       // path → an error status to answer
    QList<Request> requests;
    bool silent = false;

    explicit FakeHttpServer(const QSslConfiguration* tls = nullptr) {
        if (tls) {
            auto secure = std::make_unique<QSslServer>();
            secure->setSslConfiguration(*tls);
            server_ = std::move(secure);
        } else {
            server_ = std::make_unique<QTcpServer>();
        }
        // No port is given, so the system picks a free one, which url() reads back.
        server_->listen(QHostAddress::LocalHost);
        connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Drains every pending connection, since one signal can stand for several.
            while (QTcpSocket* socket = server_->nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString url(const QString& prefix) const {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(qobject_cast<QSslServer*>(server_.get()) ? "https" : "http")
            .arg(server_->serverPort())
            .arg(prefix);
    }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // Without the blank line that ends the head the request is incomplete; the next readyRead
        // adds more.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        const QByteArray length_header = "content-length:";
        qsizetype length = 0;
        for (const QByteArray& header : head.split('\n')) {
            // Lower-cased so any capitalisation of Content-Length matches; a later header of that
            // name overrides an earlier one.
            if (header.toLower().startsWith(length_header))
                length = header.mid(length_header.size()).trimmed().toLongLong();
        }
        // Example: a head ending at 40 with length 5 needs 49 bytes: 40 of head, 4 of blank line,
        // 5 of body.
        if (buffer.size() < end + 4 + length)
            return;
        // The line is the head's first line; headers keeps the whole head, that line included.
        const Request request{head.left(head.indexOf("\r\n")), head, buffer.mid(end + 4, length)};
        requests.append(request);
        buffers_.remove(socket);
        // A silent server has still recorded the request, so tests can see what was sent to a
        // server that never answers.
        if (silent)
            return;
        // The path is the second space-separated word of the request line, any query string
        // included.
        const QByteArray path = request.line.split(' ').value(1);
        const bool known = replies.contains(path);
        const QByteArray body = known ? replies.value(path) : QByteArray("not here");
        // A set status wins over a known reply, but the body is still the reply, or "not here" for
        // paths without one.
        const QByteArray status = statuses.contains(path)
                                      ? "HTTP/1.1 " + QByteArray::number(statuses[path]) + " No\r\n"
                                  : known ? QByteArray("HTTP/1.1 200 OK\r\n")
                                          : QByteArray("HTTP/1.1 404 Not Found\r\n");
        socket->write(status + QByteArray("Set-Cookie: session=s1; Path=/\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // The reply says Connection: close, so the client reads up to the end of the stream.
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
