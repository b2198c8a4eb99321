/*
 * Reads regular files through one descriptor: it is opened without blocking, checked with fstat on
 * that same descriptor, then read in a loop up to the wanted length or end of file. Any failure
 * gives an error text and no bytes.
 */
#include "regular_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString system_error(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads up to count bytes (all of the file with count -1, checked against
// max_bytes first).
FileRead read_regular(const QString& path, qint64 max_bytes, qint64 count) {
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {{}, system_error(errno)};
    FileRead result;
    struct stat info = {};
    // fstat on the open descriptor, not stat on the path, so the checks concern the very file
    // being read even if the path changes meanwhile.
    if (::fstat(fd, &info) != 0) {
        result.error = system_error(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder")
                                             : QStringLiteral("it is not a regular file");
    } else if (count < 0 && info.st_size > max_bytes) {
        result.error = QStringLiteral("it is larger than %1 (%2)")
                           .arg(mebibytes(max_bytes), mebibytes(info.st_size));
    } else {
        // The file may grow while it is read: never past what was asked for.
        const qint64 wanted = count < 0 ? qMin<qint64>(info.st_size, max_bytes) : count;
        result.bytes.resize(wanted);
        qint64 done = 0;
        while (done < wanted) {
            const ssize_t got = ::read(fd, result.bytes.data() + done, size_t(wanted - done));
            // Interrupted by a signal before any byte came: try again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result.error = system_error(errno);
                break;
            }
            if (got == 0)
                break;
            done += got;
        }
        result.bytes.truncate(done);
    }
    ::close(fd);
    // Bytes read before an error are dropped, so callers get all or nothing.
    if (!result.ok())
        result.bytes.clear();
    return result;
}

} // namespace

FileRead read_regular_file(const QString& path, qint64 max_bytes) {
    return read_regular(path, max_bytes, -1);
}

FileRead read_regular_file_start(const QString& path, qint64 count) {
    return read_regular(path, count, count);
}

bool is_regular_file(const QString& path) {
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QStringList names_not_utf8(const QString& folder) {
    QStringList names;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (QString::fromUtf8(name).toUtf8() != name)
            names.append(QString::fromUtf8(name));
    }
    ::closedir(listing);
    names.sort();
    return names;
}

QString mebibytes(qint64 bytes) {
    // Two decimals below 1 MiB so small sizes do not show as 0: 512 KiB gives "0.50 MiB", 3 MiB
    // gives "3 MiB".
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1024 * 1024), 0, 'f',
                                        bytes < 1024 * 1024 ? 2 : 0);
}
