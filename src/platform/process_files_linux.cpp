/*
 * Tells whether a process holds a file open by matching the file's device and inode against what
 * each /proc/<pid>/fd link leads to.
 */
#include "process_files.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

bool process_holds_file(qint64 pid, const QString& path) {
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // An fd folder that is missing or cannot be read lists nothing, so the answer is false.
    const QStringList open = QDir(fds).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& fd : open) {
        struct stat target = {};
        if (::stat(QFile::encodeName(fds + u'/' + fd).constData(), &target) == 0 &&
            target.st_dev == file.st_dev && target.st_ino == file.st_ino)
            return true;
    }
    return false;
}
