#include "instance_socket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ours, a real folder rather than a link to one, and closed to everyone else.
bool is_private_folder(const QByteArray& path) {
    struct stat info = {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The runtime folder when it really is private, else a folder of our own in
// the temporary folder. One that someone else made, or opened to others, is
// refused rather than used.
InstanceSocketPath private_folder(const SocketPlaces& places) {
    const QByteArray runtime = QFile::encodeName(places.runtime_folder);
    if (runtime.startsWith('/') && is_private_folder(runtime))
        return {places.runtime_folder, {}};
    const QByteArray own =
        QFile::encodeName(places.temp_folder) + "/quillomatic-" + QByteArray::number(::geteuid());
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return {{},
                QStringLiteral("cannot create %1: %2")
                    .arg(QFile::decodeName(own), QString::fromLocal8Bit(std::strerror(error)))};
    }
    if (!is_private_folder(own))
        return {{},
                QStringLiteral("%1 belongs to another user or is open to others")
                    .arg(QFile::decodeName(own))};
    return {QFile::decodeName(own), {}};
}

} // namespace

SocketPlaces standard_socket_places() {
    return {QStringLiteral("/run/user/%1").arg(::geteuid()), QStringLiteral("/tmp")};
}

InstanceSocketPath instance_socket_path(const QString& program_folder, const SocketPlaces& places) {
    InstanceSocketPath socket = private_folder(places);
    if (socket.path.isEmpty())
        return socket;
    QString folder = QFileInfo(program_folder).canonicalFilePath();
    if (folder.isEmpty()) // not there (yet): no links to resolve
        folder = QDir::cleanPath(QDir(program_folder).absolutePath());
    const QByteArray key = QByteArray::number(::geteuid()) + '\n' + QFile::encodeName(folder);
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    socket.path += QStringLiteral("/quillomatic-") + QString::fromLatin1(hash.left(16));
    return socket;
}

bool peer_is_this_user(qintptr socket_descriptor) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket_descriptor), SOL_SOCKET, SO_PEERCRED, &peer,
                        &size) == 0 &&
           peer.uid == ::geteuid();
}
