#include "single_instance.h"

#include "comma_text.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

// A request is the UTF-8 comma text and a NUL byte; the reply is one byte,
// sent once the request has been handled.
constexpr char reply_done = 'D';
constexpr qsizetype max_request_bytes = 16 * 1024 * 1024;

// A forwarded command line may start scripts; allow it plenty of time, but
// never wait forever on an instance that hangs.
constexpr int reply_wait_ms = 120'000;

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder),
      lock_(QDir(folder).filePath(QStringLiteral("quillomatic.lock"))) {
    // Only a lock whose process is gone counts as stale, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::server_name(const QString& folder) {
    const QByteArray key = (qgetenv("USER") + '\n' + QDir(folder).absolutePath().toUtf8());
    return QStringLiteral("quillomatic-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstance::become_instance() {
    QDir().mkpath(folder_);
    if (!lock_.tryLock(0))
        return false;
    const QString name = server_name(folder_);
    QLocalServer::removeServer(name); // left behind by an instance that was killed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name))
        qWarning("Later starts cannot reach this one: %s", qPrintable(server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
    return true;
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
        if (socket->bytesAvailable() > 0)
            read_request(socket);
    }
}

void SingleInstance::read_request(QLocalSocket* socket) {
    const QByteArray buffered = socket->peek(socket->bytesAvailable());
    const qsizetype end = buffered.indexOf('\0');
    if (end < 0) {
        if (buffered.size() > max_request_bytes)
            socket->abort();
        return; // the rest of the request is still on its way
    }
    const QByteArray request = socket->read(end + 1).chopped(1);
    Q_EMIT command_line_received(QString::fromUtf8(request));
    socket->write(&reply_done, 1);
    socket->flush();
}

bool SingleInstance::forward(const QStringList& arguments, int connect_wait_ms) {
    if (arguments.isEmpty())
        return true;
    const QString name = server_name(folder_);
    QLocalSocket socket;
    const QDeadlineTimer connect_deadline(connect_wait_ms);
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(1000))
            break;
        if (connect_deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }

    const QByteArray request = write_comma_text(arguments).toUtf8() + '\0';
    socket.write(request);
    if (!socket.waitForBytesWritten(5000))
        return false;

    const QDeadlineTimer reply_deadline(reply_wait_ms);
    while (socket.bytesAvailable() == 0) {
        if (socket.state() != QLocalSocket::ConnectedState || reply_deadline.hasExpired())
            return false;
        socket.waitForReadyRead(
            static_cast<int>(qMin<qint64>(reply_deadline.remainingTime(), 1000)));
    }
    return socket.read(1) == QByteArray(1, reply_done);
}
