#include "single_instance.h"

#include "comma_text.h"
#include "instance_socket.h"
#include "process_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

namespace {

// A request is the UTF-8 comma text and a NUL byte; the reply is one byte,
// sent once the request has been handled.
constexpr char reply_done = 'D';
constexpr char reply_refused = 'R';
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
    release();
}

void SingleInstance::release() {
    if (server_)
        server_->close();
    lock_.unlock();
}

SingleInstance::Claim SingleInstance::claim() {
    const QString shown_folder = QDir::toNativeSeparators(folder_);
    if (!QDir().mkpath(folder_)) {
        error_ = QStringLiteral("cannot create the program folder %1").arg(shown_folder);
        return Claim::folder_unwritable;
    }
    if (lock_.tryLock(0))
        return Claim::instance;
    // Only a lock held by a live process means another instance; any other
    // failure means the lock file cannot be written here at all.
    if (lock_.error() == QLockFile::LockFailedError) {
        if (!left_behind())
            return Claim::running_elsewhere;
        // A live process that does not hold the lock is no instance of this
        // folder: the lock came with a copy of the folder, or its process
        // number was taken again.
        qWarning("Took over a lock left behind in %s", qPrintable(shown_folder));
        if (lock_.removeStaleLockFile() && lock_.tryLock(0))
            return Claim::instance;
        return Claim::running_elsewhere;
    }
    error_ = QStringLiteral("cannot write to the program folder %1").arg(shown_folder);
    return Claim::folder_unwritable;
}

bool SingleInstance::left_behind() const {
    qint64 pid = 0;
    QString host, application;
    return lock_.getLockInfo(&pid, &host, &application) && host == QSysInfo::machineHostName() &&
           !process_holds_file(pid, lock_path());
}

QString SingleInstance::lock_path() const {
    return QDir(folder_).filePath(QStringLiteral("quillomatic.lock"));
}

void SingleInstance::listen() {
    const InstanceSocketPath socket = instance_socket_path(folder_);
    if (socket.path.isEmpty()) {
        qWarning("Later starts cannot reach this one: %s", qPrintable(socket.error));
        return;
    }
    QLocalServer::removeServer(socket.path); // left behind by an instance that was killed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socket.path))
        qWarning("Later starts cannot reach this one: %s", qPrintable(server_->errorString()));
}

void SingleInstance::serve(Handler handler) {
    handler_ = std::move(handler);
    if (!server_)
        return;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
    accept_connections();
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peer_is_this_user(socket->socketDescriptor())) {
            qWarning("Refused a command line from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
    requests_.enqueue({socket, QString::fromUtf8(request)});
    // Not here: a command line may open a message box, and while it is up the
    // later start may hang up, which deletes its socket. That must not happen
    // inside the socket's own signal.
    QMetaObject::invokeMethod(this, &SingleInstance::run_request, Qt::QueuedConnection);
}

void SingleInstance::run_request() {
    const Request request = requests_.dequeue();
    const bool done = handler_(request.comma_text);
    if (request.socket) {
        request.socket->write(done ? &reply_done : &reply_refused, 1);
        request.socket->flush();
    }
}

QString SingleInstance::forward(const QStringList& arguments, int connect_wait_ms) {
    const InstanceSocketPath path = instance_socket_path(folder_);
    if (path.path.isEmpty())
        return path.error;
    QLocalSocket socket;
    const QDeadlineTimer connect_deadline(connect_wait_ms);
    // The instance listens a moment after it took the lock.
    for (;;) {
        socket.connectToServer(path.path);
        if (socket.waitForConnected(1000))
            break;
        if (connect_deadline.hasExpired())
            return QStringLiteral("the running Quillomatic does not answer at %1: %2")
                .arg(path.path, socket.errorString());
        QThread::msleep(50);
    }
    if (!peer_is_this_user(socket.socketDescriptor()))
        return QStringLiteral("%1 is served by another user; the command line was not sent")
            .arg(path.path);

    const QByteArray request = write_comma_text(arguments).toUtf8() + '\0';
    socket.write(request);
    if (!socket.waitForBytesWritten(5000))
        return QStringLiteral("cannot send the command line: %1").arg(socket.errorString());

    const QDeadlineTimer reply_deadline(reply_wait_ms);
    while (socket.bytesAvailable() == 0) {
        if (socket.state() != QLocalSocket::ConnectedState || reply_deadline.hasExpired())
            return QStringLiteral("the running Quillomatic did not confirm the command line");
        socket.waitForReadyRead(
            static_cast<int>(qMin<qint64>(reply_deadline.remainingTime(), 1000)));
    }
    const QByteArray reply = socket.read(1);
    if (reply == QByteArray(1, reply_refused))
        return QStringLiteral(
            "the running Quillomatic is closing and did not carry out the command line");
    if (reply != QByteArray(1, reply_done))
        return QStringLiteral("the running Quillomatic gave an unknown answer");
    return {};
}
