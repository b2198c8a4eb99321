#include "private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString system_error(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Someone other than this user (and the system) could rename what lies in
// the folder and put something else in its place: the sticky bit of a shared
// temporary folder forbids exactly that.
bool others_can_replace_entries(const struct stat& folder) {
    const bool foreign = folder.st_uid != ::geteuid() && folder.st_uid != 0;
    const bool shared = (folder.st_mode & (S_IWGRP | S_IWOTH)) && !(folder.st_mode & S_ISVTX);
    return foreign || shared;
}

// Creates the folders up to folder's parent (private, as every new folder of
// this process), then the folder itself, checking the parent it lands in.
QString create_private_folder(const QString& folder) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        return QStringLiteral("cannot create the program folder %1").arg(shown(folder));
    struct stat parent_info = {};
    if (::stat(QFile::encodeName(parent).constData(), &parent_info) != 0)
        return QStringLiteral("cannot create the program folder %1: %2")
            .arg(shown(folder), system_error(errno));
    if (others_can_replace_entries(parent_info))
        return QStringLiteral("will not create the program folder %1: another user can "
                              "replace what lies in %2")
            .arg(shown(folder), shown(parent));
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot create the program folder %1: %2")
            .arg(shown(folder), system_error(errno));
    return {};
}

} // namespace

void make_new_files_private() {
    ::umask(077);
}

QString make_private_folder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno != ENOENT)
            return QStringLiteral("cannot use the program folder %1: %2")
                .arg(shown(folder), system_error(errno));
        if (const QString error = create_private_folder(folder); !error.isEmpty())
            return error;
        // Checked like any folder found there: someone may have been faster.
        if (::stat(path.constData(), &info) != 0)
            return QStringLiteral("cannot use the program folder %1: %2")
                .arg(shown(folder), system_error(errno));
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("cannot create the program folder %1: it is a file")
            .arg(shown(folder));
    if (info.st_uid != ::geteuid())
        return QStringLiteral("will not use the program folder %1: it belongs to another user")
            .arg(shown(folder));
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return QStringLiteral("cannot close the program folder %1 to other users: %2")
            .arg(shown(folder), system_error(errno));
    return {};
}
