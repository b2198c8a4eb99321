#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// A web server on the loopback interface for the online exchange's tests:
// it answers each path with a set body, remembers every request, and can
// accept connections without ever answering.
class FakeHttpServer : public QObject {
public:
    struct Request {
        QByteArray line; // "POST /path HTTP/1.0"
        QByteArray headers;
        QByteArray body;
    };

    QHash<QByteArray, QByteArray> replies; // path → body; other paths get 404
    QList<Request> requests;
    bool silent = false;

    FakeHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString url(const QString& prefix) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(prefix);
    }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        const QByteArray length_header = "content-length:";
        qsizetype length = 0;
        for (const QByteArray& header : head.split('\n')) {
            if (header.toLower().startsWith(length_header))
                length = header.mid(length_header.size()).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        const Request request{head.left(head.indexOf("\r\n")), head, buffer.mid(end + 4, length)};
        requests.append(request);
        buffers_.remove(socket);
        if (silent)
            return;
        const QByteArray path = request.line.split(' ').value(1);
        const bool known = replies.contains(path);
        const QByteArray body = known ? replies.value(path) : QByteArray("not here");
        socket->write((known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Set-Cookie: session=s1; Path=/\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
